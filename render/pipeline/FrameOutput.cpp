/*
 * Routes a run's frames either into one animation, as packed changes that are encoded and put in
 * order, or into a file each, as whole rasters. Open must come first, since it sets the mode and
 * sizes the other methods go by. Take then runs in frame order on one thread, Write may run on
 * several at once, and Commit follows the last Write.
 */
#include "FrameOutput.h"

#include <cstring>
#include <utility>

#include "FileNames.h"
#include "NameBytes.h"
#include "OutputFile.h"

Problem FrameOutput::Open(const RenderOptions& options, int width, int height, int bytesPerLine) {
    Animation = options.Sweeping && options.Format == "webp";
    Width = width;
    Height = height;
    BytesPerLine = bytesPerLine;
    if (Animation) {
        Delta = FrameDelta(width, height);
        return File.Open(options.File, width, height, options.Fps);
    }
    // A batch gets no check here: its file names come with its lines, so a bad path shows up in
    // Write.
    if (options.Sweeping) return CheckOutputFile(FrameFileName(options.File, 0));
    return {};
}

std::size_t FrameOutput::BufferBytes() const {
    return Animation ? Delta.PackedBytes() : static_cast<std::size_t>(BytesPerLine) * static_cast<std::size_t>(Height);
}

FrameChange FrameOutput::Take(const PixelRows& raster, std::uint8_t* buffer) {
    if (Animation) return Delta.Pack(raster, buffer);
    // One copy for the whole picture, so the raster's rows must follow one another in memory from
    // Bits, padding included.
    std::memcpy(buffer, raster.Bits, BufferBytes());
    return {};
}

Problem FrameOutput::Write(std::int64_t k, const FrameChange& change, const QByteArray& format, const QString& file,
                           const std::uint8_t* buffer) {
    if (Animation) {
        EncodedFrame encoded;
        Problem problem = EncodePacked(change, buffer, encoded);
        // A frame the encoder failed still takes its turn, and the animation refuses it.
        if (Problem added = Order.Add(k, change, std::move(encoded))) problem = std::move(added);
        return problem;
    }
    QByteArray bytes;
    if (const Problem problem = EncodePicture({buffer, Width, Height, BytesPerLine}, format, bytes))
        return problem.At(FileNameBytes(file));
    return WriteWholeFile(file, bytes);
}

Problem FrameOutput::Commit() {
    // An animation that failed said so with the frame it failed at: once is enough.
    if (!Animation || File.Failed()) return {};
    return File.Commit();
}
