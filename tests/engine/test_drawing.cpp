// The engine's raster and the two drawing operations on it: pixels by row access, points and pen lines
// in the same raster.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Engine3D.h"
#include "RasterPixels.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

// "" when equal, else where the first pixel differs.
std::string FirstDifference(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected,
                            std::int32_t width) {
    if (actual.size() != expected.size()) return "sizes differ";
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i]) {
            const auto pixel = static_cast<std::int32_t>(i / 3);
            return "column " + std::to_string(pixel % width) + ", row " + std::to_string(pixel / width) + ", byte " +
                   std::to_string(i % 3) + ": " + std::to_string(actual[i]) + " instead of " +
                   std::to_string(expected[i]);
        }
    return "";
}

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override { View.SetImageSize(500, 500); }

    TRaster& Raster() { return View.Image->Raster; }
    TPen& Pen() { return View.Image->Canvas.Pen; }

    // The scene's world window on the 500 by 500 image.
    void UseSceneWindow(double horizontal, double vertical) {
        View.SetWorldWindow(-250, 300, -200, 350);
        View.SetViewAngles(horizontal, vertical);
    }

    // The drawing plane laid over the pixel grid: Pixel(c, r) lands on column c, row r exactly, for any
    // 32-bit c and r, so the lines below can end wherever a test needs them.
    void UsePixelPlane() {
        View.SetWorldWindow(0, 500, 0, 500);
        const double identity[3][2] = {{1, 0}, {0, 1}, {0, 0}};
        std::memcpy(View.ProjectionMatrix, identity, sizeof identity);
    }
    static Point3D Pixel(double column, double row) { return {column, 500 - row, 0}; }

    Engine3D View;
};

TEST_F(DrawingTest, NewRasterIsWhiteAndClearImageStoresBlueGreenRedInEveryPixel) {
    ASSERT_EQ(View.Image->Width(), 500);
    ASSERT_EQ(View.Image->Height(), 500);
    const std::vector<std::uint8_t> white(500 * 500 * 3, 255);
    EXPECT_EQ(FirstDifference(Snapshot(Raster()), white, 500), "");

    struct Case {
        std::uint8_t R, G, B;
    };
    for (const Case c : {Case{10, 20, 30}, Case{77, 77, 77}, Case{0, 0, 0}, Case{255, 255, 255}}) {
        View.ClearImage(c.R, c.G, c.B);
        std::vector<std::uint8_t> expected;
        for (int i = 0; i < 500 * 500; ++i) expected.insert(expected.end(), {c.B, c.G, c.R});
        EXPECT_EQ(FirstDifference(Snapshot(Raster()), expected, 500), "") << +c.R << ", " << +c.G << ", " << +c.B;
    }

    // A new size discards the old pixels: the raster is white again.
    View.ClearImage(10, 20, 30);
    View.SetImageSize(500, 500);
    EXPECT_EQ(FirstDifference(Snapshot(Raster()), white, 500), "");
}

TEST_F(DrawingTest, PutPixelWritesBlueGreenRedIntoItsOnePixel) {
    struct Case {
        std::int32_t Column, Row;
        Rgb Colour;
    };
    const Case cases[] = {{0, 0, {1, 2, 3}},
                          {499, 499, {4, 5, 6}},
                          {499, 0, {7, 8, 9}},
                          {0, 499, {10, 11, 12}},
                          {250, 17, {200, 100, 0}}};
    View.ClearImage(90, 91, 92);
    std::vector<std::uint8_t> expected = Snapshot(Raster());
    for (const Case& c : cases) {
        View.PutPixel(c.Column, c.Row, c.Colour.R, c.Colour.G, c.Colour.B);
        const std::uint8_t* line = Raster().ScanLine(c.Row);
        EXPECT_EQ(line[3 * c.Column], c.Colour.B);
        EXPECT_EQ(line[3 * c.Column + 1], c.Colour.G);
        EXPECT_EQ(line[3 * c.Column + 2], c.Colour.R);
        const auto at = 3 * (static_cast<std::size_t>(c.Row) * 500 + static_cast<std::size_t>(c.Column));
        expected[at] = c.Colour.B;
        expected[at + 1] = c.Colour.G;
        expected[at + 2] = c.Colour.R;
        EXPECT_EQ(FirstDifference(Snapshot(Raster()), expected, 500), "") << "column " << c.Column << ", row " << c.Row;
    }
}

// A row outside is refused before anything is written; a column outside, on a valid row, is not drawn,
// neither in its row nor spilling into the neighbouring rows.
TEST_F(DrawingTest, PutPixelRefusesRowOutsideAndIgnoresColumnOutside) {
    View.ClearImage(90, 91, 92);
    const std::vector<std::uint8_t> before = Snapshot(Raster());

    struct Place {
        std::int32_t Column, Row;
    };
    const Place rowsOutside[] = {{0, -1},       {0, 500},      {250, -1}, {250, 500}, {499, 501},
                                 {0, Int32Min}, {0, Int32Max}, {-1, -1},  {500, 500}};
    for (const Place p : rowsOutside) {
        try {
            View.PutPixel(p.Column, p.Row, 1, 2, 3);
            ADD_FAILURE() << "no error for column " << p.Column << ", row " << p.Row;
        } catch (const SystemError& error) {
            EXPECT_STREQ(error.what(), "Scan line index out of range");
        }
        EXPECT_EQ(FirstDifference(Snapshot(Raster()), before, 500), "") << "column " << p.Column << ", row " << p.Row;
    }

    const Place columnsOutside[] = {
        {-1, 0},         {-1, 1},   {-1, 250},           {500, 250},         {500, 498},
        {500, 499},      {501, 0},  {-500, 250},         {1000, 250},        {Int32Min, 250},
        {Int32Max, 250}, {-2, 499}, {Int32Min / 3, 100}, {Int32Max / 3, 100}};
    for (const Place p : columnsOutside) {
        EXPECT_NO_THROW(View.PutPixel(p.Column, p.Row, 1, 2, 3));
        EXPECT_EQ(FirstDifference(Snapshot(Raster()), before, 500), "") << "column " << p.Column << ", row " << p.Row;
    }
}

TEST_F(DrawingTest, PlotPoint3DPutsTheOriginOnColumn227Row318WhateverTheAngles) {
    struct Angles {
        double Horizontal, Vertical;
    };
    const Angles angles[] = {{30, 20}, {45, 45}, {90, 20}, {120, -30}, {200, 10}, {300, 60}, {400, 20}, {10, 89}};
    for (const Angles a : angles) {
        View.ClearImage(255, 255, 255);
        UseSceneWindow(a.Horizontal, a.Vertical);
        std::vector<std::uint8_t> expected = Snapshot(Raster());
        const auto at = 3 * (318 * 500 + 227);
        expected[at] = 30;
        expected[at + 1] = 20;
        expected[at + 2] = 10;
        View.PlotPoint3D({0, 0, 0}, 10, 20, 30);
        EXPECT_EQ(FirstDifference(Snapshot(Raster()), expected, 500), "")
            << "angles " << a.Horizontal << ", " << a.Vertical;
    }
}

// The operations copy their points; the caller's points keep every bit, also when one object is both ends.
TEST_F(DrawingTest, DrawingLeavesTheCallersPointsAsTheyWere) {
    UseSceneWindow(30, 20);
    const Point3D a = {12.25, -0.0, 0x1.fffffffffffffp-2}, b = {254, 0x1p-1074, 300};
    View.PointA = a;
    View.PointB = b;
    View.PlotPoint3D(View.PointA, 1, 2, 3);
    View.DrawSegment3D(View.PointA, View.PointA, 4, 5, 6);
    View.DrawSegment3D(View.PointA, View.PointB, 7, 8, 9);
    View.DrawSegment3D(View.PointB, View.PointA, 7, 8, 9);
    EXPECT_EQ(std::memcmp(&View.PointA, &a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&View.PointB, &b, sizeof b), 0);
}

// Distance of (column, row) from the segment between two pixel positions.
long double DistanceFromSegment(long double column, long double row, long double x1, long double y1, long double x2,
                                long double y2) {
    const long double dx = x2 - x1, dy = y2 - y1, length2 = dx * dx + dy * dy;
    long double t = length2 == 0 ? 0 : ((column - x1) * dx + (row - y1) * dy) / length2;
    t = std::fmax(0.0L, std::fmin(1.0L, t));
    return std::hypot(column - (x1 + t * dx), row - (y1 + t * dy));
}

// The raster holds white and one line: every other pixel is exactly `colour`, lies on the segment
// (within half the pen's width and one pixel of rounding), and each place in `reached` has a line
// pixel within one pixel of it. Returns the number of line pixels.
int ExpectOnlyLine(const TRaster& raster, Rgb colour, long double x1, long double y1, long double x2, long double y2,
                   std::int32_t penWidth, const std::vector<std::pair<int, int>>& reached) {
    int count = 0;
    std::vector<std::pair<int, int>> pixels;
    for (std::int32_t row = 0; row < raster.Height(); ++row)
        for (std::int32_t column = 0; column < raster.Width(); ++column) {
            const Rgb p = PixelAt(raster, column, row);
            if (p == White) continue;
            ++count;
            pixels.emplace_back(column, row);
            EXPECT_EQ(p, colour) << "column " << column << ", row " << row;
            EXPECT_LE(DistanceFromSegment(column, row, x1, y1, x2, y2), penWidth / 2.0L + 1)
                << "column " << column << ", row " << row;
        }
    for (const auto& [column, row] : reached) {
        bool near = false;
        for (const auto& [c, r] : pixels) near = near || (std::abs(c - column) <= 1 && std::abs(r - row) <= 1);
        EXPECT_TRUE(near) << "the line does not reach column " << column << ", row " << row;
    }
    return count;
}

// The pen's colour packs red | green << 8 | blue << 16; the line's pixels are exactly that colour and the
// line starts at the start point's pixel, whatever the pen's width.
TEST_F(DrawingTest, DrawSegment3DDrawsInThePackedPenColourFromTheStartPixel) {
    struct Case {
        Point3D To;
        Rgb Colour;
        std::uint32_t PenColour;
        int EndColumn, EndRow;
    };
    const Case cases[] = {
        {{300, 0, 0}, {255, 0, 0}, 255, 91, 399},
        {{0, 300, 0}, {0, 255, 0}, 65280, 463, 365},
        {{0, 0, 300}, {0, 0, 255}, 16711680, 227, 62},
        {{128, 0, 300}, {12, 34, 56}, 0x38220C, -1, -1},
    };
    for (const std::int32_t width : {1, 2}) {
        for (const Case& c : cases) {
            View.ClearImage(255, 255, 255);
            UseSceneWindow(30, 20);
            Pen().Width = width;
            Pen().Color = 0xABCDEF;
            View.DrawSegment3D({0, 0, 0}, c.To, c.Colour.R, c.Colour.G, c.Colour.B);
            SCOPED_TRACE("pen width " + std::to_string(width) + ", colour " + std::to_string(c.PenColour));
            EXPECT_EQ(Pen().Color, c.PenColour);
            EXPECT_EQ(Pen().Width, width);  // the pen's width is the caller's
            EXPECT_EQ(PixelAt(Raster(), 227, 318), c.Colour);
            const PlanePoint end = View.Project(c.To);
            const int endColumn = View.ScreenX(end.X), endRow = View.ScreenY(end.Y);
            if (c.EndColumn >= 0) {
                EXPECT_EQ(endColumn, c.EndColumn);
                EXPECT_EQ(endRow, c.EndRow);
            }
            ExpectOnlyLine(Raster(), c.Colour, 227, 318, endColumn, endRow, width, {{endColumn, endRow}});
        }
    }
}

// Ends far outside, up to the limits of a 32-bit column or row: the part inside is drawn, up to the edge,
// along the true line, and nothing else; no error.
TEST_F(DrawingTest, SegmentEndingFarOutsideIsDrawnUpToTheEdge) {
    struct Case {
        double Column1, Row1, Column2, Row2;
        std::vector<std::pair<int, int>> Reached;
    };
    const Case cases[] = {
        {250, 250, 2e6, 250, {{250, 250}, {499, 250}}},
        {250, 250, 250, -3e6, {{250, 250}, {250, 0}}},
        {250, 250, Int32Max, 250, {{250, 250}, {499, 250}}},
        {250, 250, -2147483648.5, 250, {{250, 250}, {0, 250}}},  // column -2147483648, the half goes to the even one
        {250, 250, Int32Min, Int32Min, {{250, 250}, {0, 0}}},
        {100, 400, Int32Max, Int32Min, {{100, 400}, {499, 1}}},
        {-2e9, 250, 2e9, 260, {{0, 255}, {499, 255}}},
        {Int32Min, Int32Min, Int32Max, Int32Max, {{0, 0}, {250, 250}, {499, 499}}},
        {Int32Min, 499, Int32Max, 0, {{0, 250}, {499, 249}}},
        {-1e7, 10, 1e7, 10, {{0, 10}, {499, 10}}},
    };
    UsePixelPlane();
    for (const std::int32_t width : {1, 2}) {
        Pen().Width = width;
        for (const Case& c : cases) {
            SCOPED_TRACE("pen width " + std::to_string(width) + ": from " + std::to_string(c.Column1) + ", " +
                         std::to_string(c.Row1) + " to " + std::to_string(c.Column2) + ", " + std::to_string(c.Row2));
            View.ClearImage(255, 255, 255);
            const Point3D from = Pixel(c.Column1, c.Row1), to = Pixel(c.Column2, c.Row2);
            ASSERT_NO_THROW(View.DrawSegment3D(from, to, 12, 34, 56));
            const long double x2 = c.Column2 == -2147483648.5 ? Int32Min : c.Column2;
            ExpectOnlyLine(Raster(), {12, 34, 56}, c.Column1, c.Row1, x2, c.Row2, width, c.Reached);
        }
        // Wholly outside, its line passing by the raster: nothing is drawn.
        View.ClearImage(255, 255, 255);
        ASSERT_NO_THROW(View.DrawSegment3D(Pixel(-2e9, -10), Pixel(2e9, -10), 12, 34, 56));
        ASSERT_NO_THROW(View.DrawSegment3D(Pixel(Int32Max, Int32Max), Pixel(Int32Max, Int32Min), 12, 34, 56));
        ASSERT_NO_THROW(View.DrawSegment3D(Pixel(600, 600), Pixel(Int32Max, Int32Max), 12, 34, 56));
        EXPECT_EQ(ExpectOnlyLine(Raster(), {12, 34, 56}, 0, 0, 0, 0, width, {}), 0);
    }
}

// Points and lines share one raster and take effect in the order of the calls.
TEST_F(DrawingTest, LaterPointOrLineCoversEarlierOne) {
    UsePixelPlane();
    Pen().Width = 2;

    View.ClearImage(255, 255, 255);
    View.PlotPoint3D(Pixel(200, 100), 1, 2, 3);
    View.DrawSegment3D(Pixel(100, 100), Pixel(300, 100), 40, 50, 60);
    EXPECT_EQ(PixelAt(Raster(), 200, 100), (Rgb{40, 50, 60}));

    View.PlotPoint3D(Pixel(200, 100), 1, 2, 3);
    EXPECT_EQ(PixelAt(Raster(), 200, 100), (Rgb{1, 2, 3}));
    EXPECT_EQ(PixelAt(Raster(), 199, 100), (Rgb{40, 50, 60}));
    EXPECT_EQ(PixelAt(Raster(), 201, 100), (Rgb{40, 50, 60}));

    // A second line over the first, and a point on the first line's start pixel.
    View.DrawSegment3D(Pixel(200, 0), Pixel(200, 300), 7, 8, 9);
    EXPECT_EQ(PixelAt(Raster(), 200, 100), (Rgb{7, 8, 9}));
    View.PlotPoint3D(Pixel(100, 100), 11, 12, 13);
    EXPECT_EQ(PixelAt(Raster(), 100, 100), (Rgb{11, 12, 13}));
}

// A fault in the projection or the mapping of either end leaves the raster and the pen as they were.
TEST_F(DrawingTest, FailedProjectionOrMappingDrawsNothing) {
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Point3D Bad;
        const char* Message;
    };
    const Case cases[] = {
        {Pixel(3e9, 250), "Invalid floating point operation"},           // column beyond 32 bits
        {Pixel(2147483647.5, 250), "Invalid floating point operation"},  // its even neighbour is 2^31
        {Pixel(-2147483649.0, 250), "Invalid floating point operation"},
        {Pixel(250, -3e9), "Invalid floating point operation"},  // row beyond 32 bits
        {Pixel(250, 2147483647.5), "Invalid floating point operation"},
        {{NaN, 250, 0}, "Invalid floating point operation"},  // not a number once projected
        {{Infinity, 250, 0}, "Floating point overflow"},      // beyond a double once projected
        {{1e300, 250, 0}, "Invalid floating point operation"},
        {{250, -1e300, 0}, "Invalid floating point operation"},
    };
    UsePixelPlane();
    Pen().Width = 2;
    View.ClearImage(90, 91, 92);
    const std::vector<std::uint8_t> before = Snapshot(Raster());
    const Point3D good = Pixel(250, 250);
    for (const Case& c : cases) {
        for (int which = 0; which < 3; ++which) {
            SCOPED_TRACE(std::string(which == 0   ? "start"
                                     : which == 1 ? "end"
                                                  : "point") +
                         " " + std::to_string(c.Bad.x) + ", " + std::to_string(c.Bad.y));
            Pen().Color = 0x123456;
            try {
                if (which == 0) View.DrawSegment3D(c.Bad, good, 1, 2, 3);
                else if (which == 1) View.DrawSegment3D(good, c.Bad, 1, 2, 3);
                else View.PlotPoint3D(c.Bad, 1, 2, 3);
                ADD_FAILURE() << "no error";
            } catch (const SystemError& error) {
                EXPECT_STREQ(error.what(), c.Message);
            }
            EXPECT_EQ(Pen().Color, 0x123456u);
            EXPECT_EQ(FirstDifference(Snapshot(Raster()), before, 500), "");
        }
    }
    // Only the row's coordinate beyond a double, the column's on the raster.
    View.ProjectionMatrix[1][1] = 4;
    EXPECT_EQ(Msg::Overflow, FaultOf([&] { View.PlotPoint3D({250, 0x1p1022, 0}, 1, 2, 3); }));
    EXPECT_EQ(FirstDifference(Snapshot(Raster()), before, 500), "");
    View.ProjectionMatrix[1][1] = 1;

    // The engine goes on working after the error.
    View.DrawSegment3D(good, Pixel(260, 250), 1, 2, 3);
    EXPECT_EQ(PixelAt(Raster(), 250, 250), (Rgb{1, 2, 3}));
}

}  // namespace
