#pragma once
// A picture's bytes in a file format, from the raster's blue, green, red rows. Safe to call on any
// thread: each call has its own writer.

#include <QByteArray>
#include <QString>
#include <cstdint>

struct PixelRows {
    const std::uint8_t* Bits;
    int Width, Height, BytesPerLine;
};

// PNG or binary PPM ("png", "ppm"); empty with `error` set when the writer fails.
QByteArray EncodePicture(const PixelRows& rows, const QByteArray& format, QString& error);

// An animation frame's rectangle as a lossless WebP picture, every colour exact. With `before`, the
// same rectangle of the frame before, the pixels that kept their colour may be left transparent where
// much of the picture did (Blend): the frame is then blended onto the one before, which shows through
// them; the other pixels are opaque. Empty Picture with `error` set when the encoder fails.
struct EncodedFrame {
    QByteArray Picture;
    bool Blend = false;
};
EncodedFrame EncodeWebPFrame(const PixelRows& now, const PixelRows* before, QString& error);

// Writes the whole file beside itself and gives it its name once complete; empty on success.
QString WriteWholeFile(const QString& file, const QByteArray& bytes);
