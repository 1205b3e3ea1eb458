#pragma once
// An animation's frames after the first hold only the rectangle in which the picture differs from
// the frame before: found here, on the drawing thread, which alone sees both pictures, and packed
// with the same rectangle of the frame before, so that a worker can tell which of its pixels kept
// their colour.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Encoding.h"

// Where a frame goes on the canvas. Left and Top are even, as a frame's offsets must be.
struct FrameChange {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool First = true;  // the whole canvas, with nothing before it
};

class FrameDelta {
public:
    // Frames of width by height pixels, blue, green, red.
    FrameDelta(int width, int height);

    // What Pack writes at most: the whole picture twice.
    std::size_t PackedBytes() const;

    // Writes the changed rectangle's rows of `current` into `packed`, tightly, and after them the same
    // rows of the frame before (none for the first frame); `current` then becomes the frame before.
    // A picture that did not change gives the one pixel at the origin, for the frame still needs a
    // picture of its own.
    FrameChange Pack(const PixelRows& current, std::uint8_t* packed);

private:
    int Width, Height;
    std::size_t RowBytes;
    std::vector<std::uint8_t> Previous;  // rows of RowBytes
    bool Started = false;
};

// The frame Pack wrote, encoded into `frame`: its changed rectangle, with the same rectangle of the
// frame before to blend onto (none for the first).
Problem EncodePacked(const FrameChange& change, const std::uint8_t* packed, EncodedFrame& frame);
