/*
 * Finds the rectangle in which a picture differs from the one before and packs its pixels for the
 * encoder. Pack compares the rows with Previous, writes the new pixels and then the old ones into
 * the caller's buffer, and brings Previous up to date, so pictures must come in frame order.
 * EncodePacked relies on the same layout but uses no FrameDelta, only the change and the packed
 * bytes.
 */
#include "FrameDelta.h"

#include <algorithm>
#include <cstring>

namespace {

// The first and last bytes in which two rows differ, eight at a time: the drawing waits for this.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        // This loop finds only the block of eight; the byte loop below finds the exact place in
        // it, or goes through a tail shorter than eight.
        if (x != y) break;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

std::size_t LastDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t end = n;
    for (; end >= 8; end -= 8) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a + end - 8, 8);
        std::memcpy(&y, b + end - 8, 8);
        if (x != y) break;
    }
    while (end > 0 && a[end - 1] == b[end - 1]) --end;
    return end - 1;  // the rows differ somewhere, so end > 0
}

}  // namespace

FrameDelta::FrameDelta(int width, int height)
    : Width(width),
      Height(height),
      RowBytes(static_cast<std::size_t>(width) * 3),
      Previous(RowBytes * static_cast<std::size_t>(height)) {}

// Room for the largest change, the whole picture, once new and once old.
std::size_t FrameDelta::PackedBytes() const { return 2 * Previous.size(); }

FrameChange FrameDelta::Pack(const PixelRows& current, std::uint8_t* packed) {
    const auto row = [&](int y) { return current.Bits + static_cast<std::ptrdiff_t>(y) * current.BytesPerLine; };
    const auto before = [&](int y) { return Previous.data() + static_cast<std::size_t>(y) * RowBytes; };
    FrameChange change;
    if (!Started) {
        Started = true;
        change.Width = Width;
        change.Height = Height;
        for (int y = 0; y < Height; ++y) {
            std::memcpy(packed + static_cast<std::size_t>(y) * RowBytes, row(y), RowBytes);
            std::memcpy(before(y), row(y), RowBytes);
        }
        return change;
    }
    change.First = false;
    int top = -1, bottom = 0;
    std::size_t left = RowBytes, right = 0;  // in bytes, right inclusive
    for (int y = 0; y < Height; ++y) {
        if (std::memcmp(row(y), before(y), RowBytes) == 0) continue;
        if (top < 0) top = y;
        bottom = y + 1;
        left = std::min(left, FirstDifference(row(y), before(y), RowBytes));
        right = std::max(right, LastDifference(row(y), before(y), RowBytes));
    }
    // Equal pictures still give a change, the single pixel at the top left.
    if (top < 0) {
        top = 0;
        bottom = 1;
        left = right = 0;
    }
    // A WebP animation stores frame offsets halved, so they must be even; rounding down only
    // widens the rectangle. Differing bytes 17 to 31 are pixels 5 to 10, so Left is 4 and Width 7.
    change.Left = static_cast<int>(left / 3) & ~1;
    change.Top = top & ~1;
    change.Width = static_cast<int>(right / 3) + 1 - change.Left;
    change.Height = bottom - change.Top;
    const std::size_t bytes = static_cast<std::size_t>(change.Width) * 3,
                      offset = static_cast<std::size_t>(change.Left) * 3;
    std::uint8_t* old = packed + bytes * static_cast<std::size_t>(change.Height);
    for (int y = change.Top; y < bottom; ++y) {
        const std::size_t at = static_cast<std::size_t>(y - change.Top) * bytes;
        std::memcpy(packed + at, row(y) + offset, bytes);
        std::memcpy(old + at, before(y) + offset, bytes);
        // Comes after the old pixels are packed, which it overwrites. Outside the rectangle the
        // two pictures already agree.
        std::memcpy(before(y) + offset, row(y) + offset, bytes);
    }
    return change;
}

Problem EncodePacked(const FrameChange& change, const std::uint8_t* packed, EncodedFrame& frame) {
    const int bytes = change.Width * 3;
    const PixelRows current = {packed, change.Width, change.Height, bytes};
    const PixelRows before = {packed + static_cast<std::size_t>(bytes) * static_cast<std::size_t>(change.Height),
                              change.Width, change.Height, bytes};
    // Pack writes no old pixels for the first picture, so `before` must not be read then.
    return EncodeWebPFrame(current, change.First ? nullptr : &before, frame);
}
