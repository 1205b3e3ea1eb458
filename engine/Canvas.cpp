#include "Canvas.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Int128.h"
#include "Raster.h"

// The line of the pen: along the axis on which the two ends lie further apart (the major axis) every
// whole position from one end to the other carries one centre pixel, whose other coordinate is the
// exact line's there, rounded to the nearest integer, halves to the larger. The same rule read from
// either end gives the same pixels. Each centre pixel (x, y) stands for the square of w by w pixels
// from x - w/2, y - w/2 (integer halves, so two pixels wide covers x - 1 and x), w the pen's width.
// Every position is exact 64-bit integer arithmetic, 128-bit where a product of two 33-bit
// distances needs it, so no end anywhere in the 32-bit range makes a pixel land elsewhere.

namespace {

using Int = std::int64_t;

// The minor coordinate of the centre pixel at major position m, for m from m0 on, one step at a
// time: y0 + floor((2 (m - m0) d + D) / 2D), D the major and d the minor distance, |d| <= D. The
// quotient and remainder are carried, so a step is an addition and at most one correction.
class MinorAxis {
public:
    MinorAxis(Int m0, Int y0, Int D, Int d, Int m) : TwoD(2 * D), TwoStep(2 * d) {
        const Int128 numerator = Int128(2) * (m - m0) * d + D;
        Int128 q = numerator / TwoD, r = numerator % TwoD;
        if (r < 0) {
            r += TwoD;
            --q;
        }
        Y = y0 + static_cast<Int>(q);
        Remainder = static_cast<Int>(r);
    }
    Int At() const { return Y; }
    void Step() {
        Remainder += TwoStep;
        if (Remainder >= TwoD) {
            Remainder -= TwoD;
            ++Y;
        } else if (Remainder < 0) {
            Remainder += TwoD;
            --Y;
        }
    }

private:
    Int TwoD, TwoStep, Y, Remainder = 0;
};

// A pen line between two ends given along its major axis (m0 <= m1) as one span across the minor axis
// at each major position. Each span is the union of the squares of the centre pixels whose squares
// reach that position: since the centre pixels' minor coordinates change by at most one per step, the
// union is one interval, from the lower of the first and last of them to the higher.
template <class Span>
void SpanEachPosition(Int m0, Int y0, Int m1, Int y1, Int width, Int majorSize, Int minorSize, Span span) {
    const Int before = width / 2, after = width - 1 - before;  // the square's reach below and above
    const Int first = std::max<Int>(m0 - before, 0), last = std::min<Int>(m1 + after, majorSize - 1);
    if (first > last) return;
    const Int D = std::max<Int>(m1 - m0, 1), d = y1 - y0;  // one end pixel alone: D = 1, d = 0
    // At major position p, the centre pixels from p - after to p + before reach it.
    Int low = first - after, high = first + before;
    MinorAxis lowY(m0, y0, D, d, std::clamp(low, m0, m1)), highY(m0, y0, D, d, std::clamp(high, m0, m1));
    for (Int p = first; p <= last; ++p) {
        const Int from = std::max<Int>(std::min(lowY.At(), highY.At()) - before, 0);
        const Int to = std::min<Int>(std::max(lowY.At(), highY.At()) + after, minorSize - 1);
        if (from <= to)
            span(static_cast<std::int32_t>(p), static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
        ++low;
        ++high;
        if (low > m0 && low <= m1) lowY.Step();
        if (high > m0 && high <= m1) highY.Step();
    }
}

}  // namespace

void TCanvas::LineTo(std::int32_t column, std::int32_t row) {
    Int x0 = X, y0 = Y, x1 = column, y1 = row;
    X = column;
    Y = row;
    const std::int32_t width = Raster.Width(), height = Raster.Height();
    if (width <= 0 || height <= 0) return;

    const auto channel = [this](int shift) { return static_cast<std::uint8_t>(Pen.Color >> shift); };
    const std::uint8_t red = channel(0), green = channel(8), blue = channel(16);
    const Int penWidth = std::max(1, Pen.Width);
    const bool alongRows = (x1 > x0 ? x1 - x0 : x0 - x1) >= (y1 > y0 ? y1 - y0 : y0 - y1);
    if (!alongRows) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }

    // n pixels in the pen's colour from `pixel` on, `step` bytes apart.
    const auto paint = [&](std::uint8_t* pixel, std::int32_t n, std::ptrdiff_t step) {
        for (; n > 0; --n, pixel += step) {
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    };
    if (alongRows) {
        // A column of pixels at each column of the line.
        SpanEachPosition(x0, y0, x1, y1, penWidth, width, height,
                         [&](std::int32_t c, std::int32_t top, std::int32_t bottom) {
                             paint(Raster.ScanLine(top) + 3 * static_cast<std::ptrdiff_t>(c), bottom - top + 1,
                                   Raster.BytesPerLine());
                             Raster.Touch(c, top);
                             Raster.Touch(c, bottom);
                         });
    } else {
        // A run of pixels in each row of the line.
        SpanEachPosition(x0, y0, x1, y1, penWidth, height, width,
                         [&](std::int32_t r, std::int32_t left, std::int32_t right) {
                             paint(Raster.ScanLine(r) + 3 * static_cast<std::ptrdiff_t>(left), right - left + 1, 3);
                             Raster.Touch(left, r);
                             Raster.Touch(right, r);
                         });
    }
}
