#include "Animation.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

void Put24(QByteArray& bytes, std::uint32_t v) {
    for (int i = 0; i < 3; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
}

void Put32(QByteArray& bytes, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
}

// The millisecond at which frame k starts: rounded from the exact time, so that durations do not drift.
std::int64_t StartOf(std::int64_t k, int fps) { return (k * 2000 + fps) / (std::int64_t{2} * fps); }

}  // namespace

Problem AnimationFile::Failure(Problem problem) {
    Broken = true;
    Output.Drop();  // a full disk has its space back at once
    return problem;
}

Problem AnimationFile::Failure(const QString& reason) {
    return Failure(Problem(QStringLiteral("%1: %2").arg(File, reason)));
}

namespace {

Problem Write(OutputFile& output, const QByteArray& bytes) {
    return output.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

Problem AnimationFile::Open(const QString& file, int width, int height, int fps) {
    File = file;
    Width = width;
    Height = height;
    Fps = fps;
    Broken = false;
    Next = 0;
    Alpha = false;
    if (Problem problem = Output.Open(file, true)) return Failure(std::move(problem));
    QByteArray head = "RIFF";
    Put32(head, 0);  // the size, known once the last frame is in
    head += "WEBPVP8X";
    Put32(head, 10);
    head += '\x02';  // an animation; no profile or metadata; alpha is known at the end
    head += QByteArray(3, '\0');
    Put24(head, static_cast<std::uint32_t>(width - 1));
    Put24(head, static_cast<std::uint32_t>(height - 1));
    head += "ANIM";
    Put32(head, 6);
    Put32(head, 0xFFFFFFFF);      // background white, as the view's raster starts
    head += QByteArray(2, '\0');  // loop for ever
    if (Problem problem = Write(Output, head)) return Failure(std::move(problem));
    return {};
}

Problem AnimationFile::Add(std::int64_t k, const FrameChange& place, const QByteArray& picture, bool blend) {
    if (Broken) return {};
    if (k != Next) return Failure(QStringLiteral("frame %1 came before frame %2").arg(k).arg(Next));
    ++Next;
    // A plain lossless WebP is RIFF, its size, WEBP and one VP8L chunk, which the frame takes as it is;
    // the chunk's first five bytes are the signature and the picture's size.
    if (picture.size() < 25 || !picture.startsWith("RIFF") || picture.mid(8, 8) != "WEBPVP8L")
        return Failure(QStringLiteral("frame %1 is not a plain lossless WebP picture").arg(k));
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= std::uint32_t{static_cast<std::uint8_t>(picture[21 + i])} << (8 * i);
    const bool fits = place.Left >= 0 && place.Top >= 0 && place.Left % 2 == 0 && place.Top % 2 == 0 &&
                      place.Width > 0 && place.Height > 0 && place.Left + place.Width <= Width &&
                      place.Top + place.Height <= Height &&
                      (size & 0x3FFF) + 1 == static_cast<std::uint32_t>(place.Width) &&
                      (size >> 14 & 0x3FFF) + 1 == static_cast<std::uint32_t>(place.Height);
    const bool whole = place.Left == 0 && place.Top == 0 && place.Width == Width && place.Height == Height;
    if (!fits || (k == 0 && (!whole || blend)))
        return Failure(QStringLiteral("frame %1 does not fit its place on the canvas").arg(k));
    Alpha = Alpha || blend;
    const QByteArray chunk = picture.mid(12);
    const std::int64_t duration = StartOf(k + 1, Fps) - StartOf(k, Fps);
    QByteArray frame = "ANMF";
    Put32(frame, static_cast<std::uint32_t>(16 + chunk.size()));
    Put24(frame, static_cast<std::uint32_t>(place.Left / 2));  // the offsets are stored halved
    Put24(frame, static_cast<std::uint32_t>(place.Top / 2));
    Put24(frame, static_cast<std::uint32_t>(place.Width - 1));
    Put24(frame, static_cast<std::uint32_t>(place.Height - 1));
    Put24(frame, static_cast<std::uint32_t>(duration));
    frame += blend ? '\x00' : '\x02';  // blends or replaces what was there; no disposal
    frame += chunk;
    if (Problem problem = Write(Output, frame)) return Failure(std::move(problem));
    return {};
}

Problem AnimationFile::Commit() {
    if (Broken) return Problem(QStringLiteral("%1: not written").arg(File));
    const std::int64_t size = Output.Size();
    if (size - 8 > 0xFFFFFFFFll) return Failure(QStringLiteral("more than 4 GB"));
    QByteArray riffSize;
    Put32(riffSize, static_cast<std::uint32_t>(size - 8));
    if (Problem problem = Output.WriteAt(4, riffSize.constData(), 4)) return Failure(std::move(problem));
    // The header's flags, once the frames are known: an animation, with alpha if a frame has any.
    if (Alpha)
        if (Problem problem = Output.WriteAt(20, "\x12", 1)) return Failure(std::move(problem));
    if (Problem problem = Output.Commit()) return Failure(std::move(problem));
    return {};
}
