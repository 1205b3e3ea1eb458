#pragma once
// The screen copy of the raster: its format follows what the window's backing store paints into, so
// that a repaint copies pixels instead of converting them again; and the conversion of the raster's
// blue, green, red bytes into that format.

#include <QImage>
#include <cstdint>

// RGB16 for a 16-bit display, RGB30 or BGR30 for a 30-bit one, RGB32 for every other.
QImage::Format ScreenCopyFormat(QImage::Format backingStore);

// Converts `count` pixels of the raster's bytes at `from` into `format`'s pixels at `to`. RGB32 keeps
// the 8 bits of each channel; 30-bit formats widen each to 10 bits by repeating its top bits, as the
// toolkit does; RGB16 keeps the top 5, 6 and 5 bits, as the toolkit does.
void ConvertToScreen(const std::uint8_t* from, std::uint8_t* to, std::int32_t count, QImage::Format format);
