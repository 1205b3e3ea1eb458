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

// One lossless WebP picture: every colour exact.
QByteArray EncodeWebP(const PixelRows& rows, QString& error);

// Writes the whole file beside itself and gives it its name once complete; empty on success.
QString WriteWholeFile(const QString& file, const QByteArray& bytes);
