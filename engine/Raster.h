#pragma once
// The view's picture: W by H pixels of 24 bits, each stored as the bytes blue, green, red. Rows are
// reached one at a time through ScanLine, which refuses a row outside the raster.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "SystemError.h"

// The smallest rectangle of pixels written since the screen last took them; empty when Left > Right.
struct DirtyRect {
    std::int32_t Left, Top, Right, Bottom;  // inclusive
    bool Empty() const { return Left > Right; }
};

class TRaster {
public:
    // A new raster of that size, every pixel white; the old pixels are discarded.
    void SetSize(std::int32_t width, std::int32_t height);

    std::int32_t Width() const { return W; }
    std::int32_t Height() const { return H; }
    std::int32_t BytesPerLine() const { return static_cast<std::int32_t>(Stride); }

    // The bytes of row `row`: pixel c holds blue, green, red at 3c, 3c+1, 3c+2.
    std::uint8_t* ScanLine(std::int32_t row) {
        if (static_cast<std::uint32_t>(row) >= static_cast<std::uint32_t>(H)) [[unlikely]]
            Raise(Msg::ScanLineOutOfRange);
        return Pixels.get() + static_cast<std::size_t>(row) * Stride;
    }
    const std::uint8_t* ScanLine(std::int32_t row) const { return const_cast<TRaster*>(this)->ScanLine(row); }

    bool Contains(std::int32_t column, std::int32_t row) const {
        // A negative value, seen unsigned, is beyond the raster too.
        return static_cast<std::uint32_t>(column) < static_cast<std::uint32_t>(W) &&
               static_cast<std::uint32_t>(row) < static_cast<std::uint32_t>(H);
    }
    // Writes a pixel the raster contains and marks it changed.
    void Put(std::int32_t column, std::int32_t row, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        Touch(column, row);
        std::uint8_t* pixel = Pixels.get() + static_cast<std::uint32_t>(row) * Stride +
                              3 * std::size_t{static_cast<std::uint32_t>(column)};
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
    }

    // Marks a pixel as changed for the screen; the drawing tells the raster what it touched so that a
    // repaint converts only that much.
    void Touch(std::int32_t column, std::int32_t row) {
        // Most pixels of a drawing fall inside what it has already changed: one straight test for them.
        if (column < Dirty.Left || column > Dirty.Right || row < Dirty.Top || row > Dirty.Bottom) [[unlikely]]
            Grow(column, row);
    }
    void TouchAll() { Dirty = {0, 0, W - 1, H - 1}; }
    // Hands the changed rectangle to the screen and starts a new one.
    DirtyRect TakeDirty();

    std::uint8_t* Bits() { return Pixels.get(); }

private:
    void Grow(std::int32_t column, std::int32_t row) {
        Dirty.Left = std::min(Dirty.Left, column);
        Dirty.Right = std::max(Dirty.Right, column);
        Dirty.Top = std::min(Dirty.Top, row);
        Dirty.Bottom = std::max(Dirty.Bottom, row);
    }

    static constexpr DirtyRect Clean = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

    std::unique_ptr<std::uint8_t[]> Pixels;
    std::int32_t W = 0, H = 0;
    std::size_t Stride = 0;  // bytes from one row to the next
    DirtyRect Dirty = Clean;
};
