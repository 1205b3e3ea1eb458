// The pen's lines pixel by pixel: exact pixel sets for small lines, and every line between ends around
// a small raster, ends anywhere in the 32-bit range and any width, against the rule written out plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Raster.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;  // (column, row), sorted

constexpr std::uint32_t PenColour = 10 | 20 << 8 | 30 << 16;

// The pixels of the raster that are not white; each must be in the pen's colour.
Pixels LinePixels(const TRaster& raster) {
    Pixels pixels;
    for (int row = 0; row < raster.Height(); ++row)
        for (int column = 0; column < raster.Width(); ++column) {
            const std::uint8_t* p = raster.ScanLine(row) + 3 * column;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            EXPECT_TRUE(p[0] == 30 && p[1] == 20 && p[2] == 10) << "column " << column << ", row " << row;
            pixels.emplace_back(column, row);
        }
    std::sort(pixels.begin(), pixels.end());
    return pixels;
}

struct Line {
    std::int32_t X0, Y0, X1, Y1, Width;
};

std::string Describe(const Line& l) {
    return "(" + std::to_string(l.X0) + ", " + std::to_string(l.Y0) + ") to (" + std::to_string(l.X1) + ", " +
           std::to_string(l.Y1) + "), width " + std::to_string(l.Width);
}

__extension__ typedef __int128 Wide;

Wide FloorDivide(Wide a, Wide b) {
    Wide q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

// The rule as the canvas documents it, computed afresh for each centre pixel: along the axis of the
// larger distance every whole position from end to end, the other coordinate the exact line's there
// plus one half, rounded down; around each, the square of w by w pixels from w/2 before it.
Pixels Reference(int width, int height, const Line& l) {
    const std::int64_t w = std::max(1, l.Width), before = w / 2, after = w - 1 - before;
    const std::int64_t dx = std::int64_t(l.X1) - l.X0, dy = std::int64_t(l.Y1) - l.Y0;
    const bool alongRows = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t m0 = alongRows ? l.X0 : l.Y0, m1 = alongRows ? l.X1 : l.Y1;
    const std::int64_t n0 = alongRows ? l.Y0 : l.X0, n1 = alongRows ? l.Y1 : l.X1;
    const std::int64_t majorSize = alongRows ? width : height;
    std::vector<bool> covered(std::size_t(width) * std::size_t(height));
    // Only centre pixels whose squares can reach the raster are visited.
    const std::int64_t from = std::max(std::min(m0, m1), -after);
    const std::int64_t to = std::min(std::max(m0, m1), majorSize - 1 + before);
    for (std::int64_t m = from; m <= to; ++m) {
        const std::int64_t n =
            m0 == m1 ? n0
                     : n0 + std::int64_t(FloorDivide(Wide(2) * (m - m0) * (n1 - n0) + (m1 - m0), Wide(2) * (m1 - m0)));
        const std::int64_t minorSize = alongRows ? height : width;
        for (std::int64_t i = std::max(m - before, std::int64_t{0}); i <= std::min(m + after, majorSize - 1); ++i)
            for (std::int64_t j = std::max(n - before, std::int64_t{0}); j <= std::min(n + after, minorSize - 1); ++j) {
                const std::int64_t column = alongRows ? i : j, row = alongRows ? j : i;
                if (column >= 0 && column < width && row >= 0 && row < height)
                    covered[std::size_t(row) * std::size_t(width) + std::size_t(column)] = true;
            }
    }
    Pixels pixels;
    for (int column = 0; column < width; ++column)
        for (int row = 0; row < height; ++row)
            if (covered[std::size_t(row) * std::size_t(width) + std::size_t(column)]) pixels.emplace_back(column, row);
    return pixels;
}

class PenLineTest : public ::testing::Test {
protected:
    void SetSize(int width, int height) { Raster.SetSize(width, height); }
    Pixels Draw(const Line& l) {
        Raster.SetSize(Raster.Width(), Raster.Height());
        Raster.TakeDirty();
        Canvas.Pen = {PenColour, l.Width};
        Canvas.MoveTo(l.X0, l.Y0);
        Canvas.LineTo(l.X1, l.Y1);
        Pixels pixels = LinePixels(Raster);
        // What the screen is told to take again is exactly the rectangle around the line's pixels.
        const DirtyRect dirty = Raster.TakeDirty();
        if (pixels.empty()) {
            EXPECT_TRUE(dirty.Empty()) << Describe(l);
        } else {
            int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
            for (const auto& [c, r] : pixels) {
                left = std::min(left, c), right = std::max(right, c);
                top = std::min(top, r), bottom = std::max(bottom, r);
            }
            EXPECT_TRUE(dirty.Left == left && dirty.Right == right && dirty.Top == top && dirty.Bottom == bottom)
                << Describe(l);
        }
        return pixels;
    }

    TRaster Raster;
    TCanvas Canvas{Raster};
};

TEST_F(PenLineTest, SmallLinesCoverExactlyTheirPixels) {
    struct Case {
        Line L;
        Pixels Expected;
    };
    const Case cases[] = {
        {{2, 3, 6, 3, 1}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        // Halves go up: at column 1 the line is at row 0.5, at column 3 at row 1.5.
        {{0, 0, 4, 2, 1}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {{4, 2, 0, 0, 1}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // Along the rows' direction, halves go right.
        {{0, 4, 2, 0, 1}, {{0, 4}, {1, 2}, {1, 3}, {2, 0}, {2, 1}}},
        {{1, 1, 1, 4, 1}, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {{0, 0, 3, 3, 1}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // A pen narrower than one pixel draws one pixel wide.
        {{0, 0, 4, 2, 0}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {{0, 0, 4, 2, -5}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // Two pixels wide: each centre pixel and the ones before it.
        {{5, 5, 5, 5, 2}, {{4, 4}, {4, 5}, {5, 4}, {5, 5}}},
        {{2, 3, 4, 3, 2}, {{1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 2}, {3, 3}, {4, 2}, {4, 3}}},
        {{5, 1, 5, 2, 3},
         {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {5, 0}, {5, 1}, {5, 2}, {5, 3}, {6, 0}, {6, 1}, {6, 2}, {6, 3}}},
        // Cut at the raster's edges.
        {{-2, -1, 2, 1, 1}, {{0, 0}, {1, 1}, {2, 1}}},
        {{7, 5, 9, 5, 2}, {{6, 4}, {6, 5}, {7, 4}, {7, 5}}},
        {{-1, -1, -1, -1, 2}, {}},
        {{0, 0, 0, 0, 2}, {{0, 0}}},
    };
    SetSize(8, 6);
    for (const Case& c : cases) EXPECT_EQ(Draw(c.L), c.Expected) << Describe(c.L);
}

// Every line between two ends in a margin of four pixels around a 9 by 7 raster, in both directions,
// with widths 1 to 4.
TEST_F(PenLineTest, EveryLineAroundASmallRasterFollowsTheRuleFromEitherEnd) {
    constexpr int W = 9, H = 7, Margin = 4;
    SetSize(W, H);
    std::vector<std::pair<int, int>> ends;
    for (int x = -Margin; x < W + Margin; ++x)
        for (int y = -Margin; y < H + Margin; ++y) ends.emplace_back(x, y);
    int failures = 0;
    for (int width = 1; width <= 4; ++width)
        for (std::size_t a = 0; a < ends.size() && failures < 10; ++a)
            for (std::size_t b = a; b < ends.size() && failures < 10; ++b) {
                const Line forward = {ends[a].first, ends[a].second, ends[b].first, ends[b].second, width};
                const Line backward = {forward.X1, forward.Y1, forward.X0, forward.Y0, width};
                const Pixels expected = Reference(W, H, forward);
                const Pixels drawn = Draw(forward), drawnBack = Draw(backward);
                if (drawn != expected || drawnBack != expected) {
                    ++failures;
                    ADD_FAILURE() << Describe(forward) << ": " << drawn.size() << " and " << drawnBack.size()
                                  << " pixels instead of " << expected.size();
                }
            }
}

// Ends far outside, up to the 32-bit limits, and pens up to the widest: the part inside is the same
// line, to the pixel.
TEST_F(PenLineTest, FarEndsAndWidePensDrawThePartInsideExactly) {
    constexpr int W = 40, H = 30;
    SetSize(W, H);
    const Line lines[] = {
        {INT32_MIN, -7, INT32_MAX, 20, 1},
        {INT32_MIN, -7, INT32_MAX, 20, 2},
        {-5, INT32_MIN, 30, INT32_MAX, 3},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN + 1, 2},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 7},
        {20, 15, INT32_MAX, 16, 2},
        {20, 15, 1000003, -999999, 5},
        {INT32_MIN, 10, INT32_MIN, 20, 2},                        // wholly to the left
        {-3, 10, -3, 20, 4},                                      // its square reaches columns -5 to -2
        {-3, 10, -3, 20, 5},                                      // and -5 to -1
        {-2, 10, -2, 20, 5},                                      // and -4 to 0
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX},  // half the widest pen falls short
        {0, 0, 0, 0, INT32_MAX},
        {10, 10, 10, 10, 21},
    };
    for (const Line& l : lines) {
        const Pixels drawn = Draw(l);
        EXPECT_EQ(drawn, Reference(W, H, l)) << Describe(l);
    }
    // The widest pen from the top-left corner covers the whole raster.
    EXPECT_EQ(Draw({0, 0, 0, 0, INT32_MAX}).size(), std::size_t(W * H));
}

}  // namespace
