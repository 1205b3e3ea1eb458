// The world window stretched over the image: the four mapping fields SetWorldWindow stores, the
// pixel positions ScreenX and ScreenY give, and what a failing SetWorldWindow leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Engine3D.h"
#include "TestSupport.h"

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Mapping {
    double ScaleX, ScaleY, OffsetX, OffsetY;
};

void ExpectMapping(const Mapping& expected, const Engine3D& view) {
    EXPECT_EQ(expected.ScaleX, view.ScaleX);
    EXPECT_EQ(expected.ScaleY, view.ScaleY);
    EXPECT_EQ(expected.OffsetX, view.OffsetX);
    EXPECT_EQ(expected.OffsetY, view.OffsetY);
}

// The scene's window, -250 to 300 by -200 to 350, on the 500 by 500 image: 500/550 and 250 and 350
// times its stored value.
constexpr Mapping SceneMapping = {0x1.d1745d1745d17p-1, 0x1.d1745d1745d17p-1, 0x1.c68ba2e8ba2e8p+7,
                                  0x1.3e2e8ba2e8ba3p+8};

// Where ScreenX(x) or ScreenY(x) must land.
struct Position {
    double world;
    std::int32_t pixel;
};

class MappingTest : public ::testing::Test {
protected:
    MappingTest() { view.SetImageSize(500, 500); }

    void SetSceneWindow() { view.SetWorldWindow(-250, 300, -200, 350); }

    Engine3D view;
};

TEST_F(MappingTest, BeforeTheFirstWorldWindowEverythingMapsToTheTopLeftPixel) {
    ExpectMapping({0, 0, 0, 0}, view);
    for (const double world : {-1e300, -250.0, 0.0, 255.0, 0x1.fffffffffffffp1023}) {
        SCOPED_TRACE(world);
        EXPECT_EQ(0, view.ScreenX(world));
        EXPECT_EQ(0, view.ScreenY(world));
    }
}

TEST_F(MappingTest, SceneWindowGivesTheWorkedExampleAndReplacesAnEarlierWindow) {
    view.SetWorldWindow(0, 500, 0, 500);
    SetSceneWindow();
    ExpectMapping(SceneMapping, view);

    // The last four columns and the last three rows are values whose extended result lies within
    // 1e-13 of a half: evaluated in doubles they would land on the other neighbour. The third column
    // (24.5000000000000016) would also go to 24 if the value were stored before rounding.
    const Position columns[] = {{-250, 0},
                                {0, 227},
                                {255, 459},
                                {300, 500},
                                {-249, 1},
                                {-1, 226},
                                {1, 228},
                                {299, 499},
                                {-241.75, 7},
                                {33.25, 257},
                                {-0x1.be19999999999p+7, 25},
                                {-0x1.f0b3333333333p+7, 1}};
    for (const Position& c : columns) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(c.pixel, view.ScreenX(c.world));
    }
    const Position rows[] = {{350, 0},  {0, 318},    {255, 86},      {-200, 500},    {349, 1},      {1, 317},
                             {-1, 319}, {-199, 499}, {-197.25, 497}, {-169.75, 473}, {-241.25, 537}};
    for (const Position& r : rows) {
        SCOPED_TRACE(r.world);
        EXPECT_EQ(r.pixel, view.ScreenY(r.world));
    }
}

TEST_F(MappingTest, UnitWindowSendsHalvesToTheEvenPixel) {
    view.SetWorldWindow(0, 500, 0, 500);
    ExpectMapping({1, 1, 0, 500}, view);
    const Position columns[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-2.5, -2}, {499.5, 500}};
    for (const Position& c : columns) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(c.pixel, view.ScreenX(c.world));
    }
    // Rows count down from the top edge: 497.5 and 498.5 both go to 498.
    const Position rows[] = {{2.5, 498}, {1.5, 498}, {0.5, 500}, {500, 0}, {499.5, 0}, {-0.5, 500}};
    for (const Position& r : rows) {
        SCOPED_TRACE(r.world);
        EXPECT_EQ(r.pixel, view.ScreenY(r.world));
    }
}

// 20 and 10 times the stored 50/3; with the unrounded quotient both offsets would come out one unit
// in the last place lower.
TEST_F(MappingTest, OffsetsAreFormedFromTheStoredScales) {
    view.SetWorldWindow(-20, 10, -20, 10);
    ExpectMapping({0x1.0aaaaaaaaaaabp+4, 0x1.0aaaaaaaaaaabp+4, 0x1.4d55555555556p+8, 0x1.4d55555555556p+7}, view);
}

TEST_F(MappingTest, WidthAndHeightOfTheImageGiveTheirOwnScales) {
    view.SetImageSize(200, 100);
    view.SetWorldWindow(0, 100, 0, 100);
    ExpectMapping({2, 1, 0, 100}, view);
    EXPECT_EQ(200, view.ScreenX(100));
    EXPECT_EQ(100, view.ScreenY(0));
}

TEST_F(MappingTest, ReversedWindowMirrorsThePicture) {
    view.SetWorldWindow(300, -250, 350, -200);
    ExpectMapping({-0x1.d1745d1745d17p-1, -0x1.d1745d1745d17p-1, 0x1.10ba2e8ba2e8bp+8, 0x1.6ba2e8ba2e8bap+7}, view);
    const Position columns[] = {{300, 0}, {0, 273}, {255, 41}, {-250, 500}};
    for (const Position& c : columns) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(c.pixel, view.ScreenX(c.world));
    }
    const Position rows[] = {{-200, 0}, {0, 182}, {255, 414}, {350, 500}};
    for (const Position& r : rows) {
        SCOPED_TRACE(r.world);
        EXPECT_EQ(r.pixel, view.ScreenY(r.world));
    }
}

// Each field is stored before the next step may fail: a failure keeps the new values of the fields
// before it and the old values of the rest, and the next window works normally.
TEST_F(MappingTest, FailingWorldWindowKeepsTheFieldsStoredBeforeTheFault) {
    struct Case {
        const char* what;
        std::int32_t imageWidth, imageHeight;
        double xmin, xmax, ymin, ymax;
        const char* message;
        bool scaleXIsNew;
    };
    const Case cases[] = {
        {"xmax = xmin", 500, 500, 7, 7, 0, 500, Msg::DivisionByZero, false},
        {"ymax = ymin", 500, 500, 0, 500, 7, 7, Msg::DivisionByZero, true},
        {"zero-width image and xmax = xmin", 0, 500, 7, 7, 0, 500, Msg::InvalidOperation, false},
        {"zero-height image and ymax = ymin", 500, 0, 0, 500, 7, 7, Msg::InvalidOperation, true},
        {"window too narrow", 500, 500, 0, 1e-306, 0, 500, Msg::Overflow, false},
        {"window too low", 500, 500, 0, 500, -0x1p-1074, 0, Msg::Overflow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSceneWindow();
        // The image control is sized directly: the raster keeps its size, and the mapping reads
        // only the image's width and height.
        view.Image->Resize(c.imageWidth, c.imageHeight);
        ASSERT_EQ(c.imageWidth, view.Image->Width());
        ASSERT_EQ(c.imageHeight, view.Image->Height());

        EXPECT_EQ(c.message, FaultOf([&] { view.SetWorldWindow(c.xmin, c.xmax, c.ymin, c.ymax); }));
        Mapping expected = SceneMapping;
        if (c.scaleXIsNew) expected.ScaleX = c.imageWidth / (c.xmax - c.xmin);
        ExpectMapping(expected, view);

        view.Image->Resize(500, 500);
        SetSceneWindow();
        ExpectMapping(SceneMapping, view);
    }
}

// With scale 1 and offset 0 the value converted is the world x itself; rows are 500 - y.
TEST_F(MappingTest, PixelPositionsAreSigned32BitIntegers) {
    view.SetWorldWindow(0, 500, 0, 500);
    const Position columns[] = {
        {std::nextafter(2147483647.5, 0.0), 2147483647}, {-2147483648.5, -2147483648}, {2147483646.5, 2147483646}};
    for (const Position& c : columns) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(c.pixel, view.ScreenX(c.world));
    }
    EXPECT_EQ(2147483647, view.ScreenY(-2147483147.0));
    EXPECT_EQ(-2147483648, view.ScreenY(2147484148.5));

    for (const double world : {2147483647.5, 2147483648.0, std::nextafter(-2147483648.5, -Infinity), 1e300,
                               -0x1.fffffffffffffp1023, Infinity, -Infinity, NaN}) {
        SCOPED_TRACE(world);
        EXPECT_EQ(Msg::InvalidOperation, FaultOf([&] { view.ScreenX(world); }));
    }
    for (const double world : {-2147483147.5, std::nextafter(2147484148.5, Infinity), Infinity, NaN}) {
        SCOPED_TRACE(world);
        EXPECT_EQ(Msg::InvalidOperation, FaultOf([&] { view.ScreenY(world); }));
    }
}

}  // namespace
