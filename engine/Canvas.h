#pragma once
// The pen of the view's picture: solid lines drawn straight into the same 24-bit raster that the points
// are written to, so both take effect in the order of the calls.

#include <cstdint>

class TRaster;

struct TPen {
    std::uint32_t Color = 0;  // red | green << 8 | blue << 16
    std::int32_t Width = 1;   // pixels
};

class TCanvas {
public:
    explicit TCanvas(TRaster& raster) : Raster(raster) {}

    TPen Pen;

    void MoveTo(std::int32_t column, std::int32_t row) {
        X = column;
        Y = row;
    }
    // A solid line in the pen's colour and width from the current position to (column, row), clipped
    // to the raster; (column, row) becomes the current position. A pen narrower than 1 draws as 1.
    void LineTo(std::int32_t column, std::int32_t row);

private:
    TRaster& Raster;
    std::int32_t X = 0, Y = 0;
};
