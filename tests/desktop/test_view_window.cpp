// The view window around the engine, on a real window: what reaches the screen only by a repaint, and
// the widgets that follow the image's size.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSize>
#include <QTest>

#include <cstdint>
#include <cstring>

#include "Draw3D.h"
#include "RasterPixels.h"

namespace {

class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override { View.SetImageSize(500, 500); }

    TRaster& Raster() { return View.Image->Raster; }
    TPen& Pen() { return View.Image->Canvas.Pen; }

    // The drawing plane laid over the pixel grid: Pixel(c, r) lands on column c, row r exactly.
    void UsePixelPlane() {
        View.SetWorldWindow(0, 500, 0, 500);
        const double identity[3][2] = {{1, 0}, {0, 1}, {0, 0}};
        std::memcpy(View.ProjectionMatrix, identity, sizeof identity);
    }
    static Point3D Pixel(double column, double row) { return {column, 500 - row, 0}; }

    TDraw3D View;
};

// What the screen shows of the view window: the platform's copy of the window, without asking the window
// to paint. The image stands one pixel inside the panel, so raster pixel (c, r) is window pixel (c+1, r+1).
QImage Screen(TDraw3D& view) { return view.screen()->grabWindow(view.winId()).toImage(); }
Rgb ScreenPixel(const QImage& screen, int column, int row) {
    const QRgb p = screen.pixel(column + 1, row + 1);
    return {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))};
}

// Writing and showing are separate: pixels, clears and lines reach the screen with the next repaint of
// the image, or when the window system has the image repainted, and not before.
TEST_F(ViewWindowTest, ScreenShowsNewPixelsOnlyAfterRepaint) {
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    View.Image->Repaint();
    QCoreApplication::processEvents();
    ASSERT_EQ(ScreenPixel(Screen(View), 10, 10), White);

    View.PutPixel(10, 10, 1, 2, 3);
    EXPECT_EQ(ScreenPixel(Screen(View), 10, 10), White);
    View.Image->Repaint();
    EXPECT_EQ(ScreenPixel(Screen(View), 10, 10), (Rgb{1, 2, 3}));

    View.ClearImage(10, 20, 30);
    QImage screen = Screen(View);
    EXPECT_EQ(ScreenPixel(screen, 10, 10), (Rgb{1, 2, 3}));
    EXPECT_EQ(ScreenPixel(screen, 300, 400), White);
    View.Image->Repaint();
    screen = Screen(View);
    for (int row = 0; row < 499; row += 7)
        for (int column = 0; column < 499; column += 7)
            ASSERT_EQ(ScreenPixel(screen, column, row), (Rgb{10, 20, 30})) << column << ", " << row;
    EXPECT_EQ(ScreenPixel(screen, 498, 498), (Rgb{10, 20, 30}));

    UsePixelPlane();
    Pen().Width = 2;
    View.DrawSegment3D(Pixel(100, 200), Pixel(400, 200), 200, 0, 100);
    ASSERT_EQ(PixelAt(Raster(), 250, 200), (Rgb{200, 0, 100}));
    EXPECT_EQ(ScreenPixel(Screen(View), 250, 200), (Rgb{10, 20, 30}));
    View.Image->Repaint();
    EXPECT_EQ(ScreenPixel(Screen(View), 250, 200), (Rgb{200, 0, 100}));

    // A repaint the window system asks for shows the raster as it is then.
    View.PutPixel(20, 30, 4, 5, 6);
    View.ImageView->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(ScreenPixel(Screen(View), 20, 30), (Rgb{4, 5, 6}));
}

// The scene and the renderer know only the engine: a size set through it is the view window's too,
// its panel and the image's widget taking it, the widget shown.
TEST_F(ViewWindowTest, ImageSizeSetThroughTheEngineSizesTheViewsWidgets) {
    Engine3D& engine = View;
    View.ImageView->hide();  // which a new size shows again
    for (const QSize size : {QSize(320, 240), QSize(1, 700), QSize(500, 500)}) {
        SCOPED_TRACE(size.width());
        engine.SetImageSize(size.width(), size.height());
        EXPECT_EQ(QSize(Raster().Width(), Raster().Height()), size);
        EXPECT_EQ(QSize(View.Image->Width(), View.Image->Height()), size);
        EXPECT_EQ(View.Panel->size(), size);
        EXPECT_EQ(View.ImageView->size(), size);
        EXPECT_TRUE(View.ImageView->isVisibleTo(&View));
    }
}

}  // namespace
