#include "Encoding.h"

#include <webp/encode.h>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <malloc.h>
#include <cstddef>
#include <cstdint>

#include "OutputFile.h"

Problem EncodePicture(const PixelRows& rows, const QByteArray& format, QByteArray& bytes) {
    // The rows are blue, green, red bytes already: the image only looks at them.
    QImage image(rows.Bits, rows.Width, rows.Height, rows.BytesPerLine, QImage::Format_BGR888);
    // The PNG says 96 pixels an inch, a desktop screen's, as it always has; with no screen to ask the
    // toolkit would say 100.
    constexpr int DotsPerMeter = 3780;  // 96 / 0.0254, rounded
    image.setDotsPerMeterX(DotsPerMeter);
    image.setDotsPerMeterY(DotsPerMeter);
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        bytes.clear();
        return Problem(writer.errorString());
    }
    return {};
}

namespace {

// Lossless method 1 of 6 at quality 50. Method 0 predicts every pixel by one fixed rule, which the
// cube's gradients defeat (even at quality 100 its moving cut is 1.7 times as large); method 1
// chooses a predictor for each block. Methods 2 and 3 are slower and no smaller at the same quality;
// quality 75 or 100 saves 4 to 10 % for 10 to 30 % more time; below 50 the moving cut outgrows the
// one img2webp makes.
constexpr int Method = 1;
constexpr float Quality = 50;

bool Same(const std::uint8_t* a, const std::uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

std::uint32_t Opaque(const std::uint8_t* bgr) {
    return 0xFF000000u | std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
}

// Transparency pays where the pixels that kept their colour are detailed, like a face of the cube
// beside a moving cut; not where they are few or flat, like the background round a turning cube,
// which is cheap as it is while an alpha channel is not. So: pixels that kept their colour, in runs
// of at least 16 along a row, and differ from their left neighbour, on a tenth of the rectangle.
bool WorthBlending(const PixelRows& now, const PixelRows& before) {
    constexpr int LongRun = 16;
    std::int64_t detail = 0;
    for (int y = 0; y < now.Height; ++y) {
        const std::uint8_t* n = now.Bits + static_cast<std::ptrdiff_t>(y) * now.BytesPerLine;
        const std::uint8_t* b = before.Bits + static_cast<std::ptrdiff_t>(y) * before.BytesPerLine;
        int run = 0, runDetail = 0;
        for (int x = 0; x < now.Width; ++x, n += 3, b += 3) {
            if (Same(n, b)) {
                ++run;
                if (x > 0 && !Same(n, n - 3)) ++runDetail;
                continue;
            }
            if (run >= LongRun) detail += runDetail;
            run = runDetail = 0;
        }
        if (run >= LongRun) detail += runDetail;
    }
    return detail * 10 >= std::int64_t{now.Width} * now.Height;
}

}  // namespace

Problem EncodeWebPFrame(const PixelRows& now, const PixelRows* before, EncodedFrame& frame) {
    frame = {};
    WebPConfig config;
    if (!WebPConfigInit(&config)) return Problem("the WebP encoder refused its settings");
    config.lossless = 1;
    config.method = Method;
    config.quality = Quality;
    frame.Blend = before && WorthBlending(now, *before);
    // What lies under a transparent pixel is never seen: the encoder may make it whatever is cheapest.
    config.exact = frame.Blend ? 0 : 1;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = now.Width;
    picture.height = now.Height;
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &memory;
    bool encoded = WebPPictureAlloc(&picture) != 0;
    for (int y = 0; encoded && y < now.Height; ++y) {
        const std::uint8_t* n = now.Bits + static_cast<std::ptrdiff_t>(y) * now.BytesPerLine;
        const std::uint8_t* b =
            frame.Blend ? before->Bits + static_cast<std::ptrdiff_t>(y) * before->BytesPerLine : nullptr;
        std::uint32_t* argb = picture.argb + static_cast<std::ptrdiff_t>(y) * picture.argb_stride;
        if (b)
            for (int x = 0; x < now.Width; ++x, n += 3, b += 3) argb[x] = Same(n, b) ? 0u : Opaque(n);
        else
            for (int x = 0; x < now.Width; ++x, n += 3) argb[x] = Opaque(n);
    }
    encoded = encoded && WebPEncode(&config, &picture);
    Problem problem;
    if (encoded)
        frame.Picture = QByteArray(reinterpret_cast<const char*>(memory.mem), static_cast<qsizetype>(memory.size));
    else problem = Problem(QStringLiteral("the WebP encoder failed (error %1)").arg(picture.error_code));
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&memory);
    return problem;
}

Problem WriteWholeFile(const QString& file, const QByteArray& bytes) {
    OutputFile output;
    if (Problem problem = output.Open(file)) return problem;
    if (Problem problem = output.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()))) return problem;
    return output.Commit();
}

void KeepEncoderMemory() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}
