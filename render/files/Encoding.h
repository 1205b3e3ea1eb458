#pragma once
// A picture's bytes in a file format, from the raster's blue, green, red rows. Safe to call on any
// thread: each call has its own writer.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "Problem.h"

struct PixelRows {
    const std::uint8_t* Bits;
    int Width, Height, BytesPerLine;
};

// PNG or binary PPM ("png", "ppm") into `bytes`; a problem when the writer fails.
Problem EncodePicture(const PixelRows& rows, const QByteArray& format, QByteArray& bytes);

// An animation frame's rectangle as a lossless WebP picture, every colour exact. With `before`, the
// same rectangle of the frame before, the pixels that kept their colour may be left transparent where
// much of the picture did (Blend): the frame is then blended onto the one before, which shows through
// them; the other pixels are opaque. A problem, with an empty Picture, when the encoder fails.
struct EncodedFrame {
    QByteArray Picture;
    bool Blend = false;
};
Problem EncodeWebPFrame(const PixelRows& now, const PixelRows* before, EncodedFrame& frame);

// Writes the whole file as OutputFile does: beside itself, taking its name once complete; through a
// link; or as a stream.
Problem WriteWholeFile(const QString& file, const QByteArray& bytes);

// For a process that encodes many frames on many threads: the encoders take and give back some
// megabytes a frame on every worker. Mapped afresh each time they cost a page fault a page, more than
// the encoding itself; kept in the heap they are used again.
void KeepEncoderMemory();
