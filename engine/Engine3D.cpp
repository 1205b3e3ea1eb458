/*
 * Sizes, clears and draws into the view's raster. Points and segment ends pass through Project,
 * then ScreenX and ScreenY, before a pixel changes; a point ends in PutPixel, a segment in the
 * canvas's pen.
 */
#include "Engine3D.h"

#include <cstring>

void Engine3D::SetImageSize(std::int32_t width, std::int32_t height) {
    Image->Raster.SetSize(width, height);
    Image->Resize(width, height);
    // Last, so that the window's hook finds raster and control already at the new size.
    Image->ResizeWindow(width, height);
}

void Engine3D::ClearImage(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    TRaster& raster = Image->Raster;
    const std::int32_t width = Image->Width(), height = Image->Height();
    for (std::int32_t row = 0; row < height; ++row) {
        std::uint8_t* line = raster.ScanLine(row);
        // Equal channels make every byte of the row the same, so one fill does: white is 3 * width
        // bytes of 255.
        if (red == green && green == blue) {
            std::memset(line, red, 3 * static_cast<std::size_t>(width));
            continue;
        }
        for (std::uint8_t* pixel = line; pixel != line + 3 * static_cast<std::ptrdiff_t>(width); pixel += 3) {
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    }
    // Writes through ScanLine mark nothing as changed; without this a repaint could miss them.
    raster.TouchAll();
}

void Engine3D::PlotPointChecked(const Point3D& point, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const Point3D copy = point;
    const PlanePoint image = Project(copy);
    PutPixel(ScreenX(image.X), ScreenY(image.Y), red, green, blue);
}

void Engine3D::DrawSegment3D(const Point3D& from, const Point3D& to, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue) {
    const Point3D start = from, end = to;
    // Both ends are projected and rounded before the pen is touched, so a failed check leaves the
    // picture unchanged.
    const PlanePoint image1 = Project(start);
    const PlanePoint image2 = Project(end);
    const std::int32_t column1 = ScreenX(image1.X);
    const std::int32_t row1 = ScreenY(image1.Y);
    const std::int32_t column2 = ScreenX(image2.X);
    const std::int32_t row2 = ScreenY(image2.Y);
    TCanvas& canvas = Image->Canvas;
    // Red 255, green 128, blue 0 gives 0x0080FF. The width stays as the pen has it.
    canvas.Pen.Color = std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16;
    canvas.MoveTo(column1, row1);
    canvas.LineTo(column2, row2);
}
