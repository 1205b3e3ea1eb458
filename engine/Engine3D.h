#pragma once
// The 3-D view engine: its state is plain fields and its operations plain methods, on the view's image
// control and its raster. The window that shows the image is the window layer's: the desktop's view
// window and the browser's page both take the engine as it is.

#include <cstdint>

#include "Extended.h"
#include "Image.h"
#include "Point3D.h"

class Engine3D {
public:
    Engine3D() = default;
    Engine3D(const Engine3D&) = delete;  // Image points into this engine
    Engine3D& operator=(const Engine3D&) = delete;

    TImage* const Image = &ImageControl;

    // Screen mapping, written by SetWorldWindow.
    double ScaleX = 0, ScaleY = 0, OffsetX = 0, OffsetY = 0;
    // The scene's working points.
    Point3D PointA, PointB;
    // Rows x, y, z; columns X, Y of the drawing plane. Written by SetViewAngles.
    double ProjectionMatrix[3][2] = {};
    // The world window as the scene last set it.
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;

    // Raster. SetImageSize gives the raster and the image control that size, and the window layer's
    // widgets around them where it has any; the raster is white.
    void SetImageSize(std::int32_t width, std::int32_t height);
    void ClearImage(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    [[gnu::always_inline]] void PutPixel(std::int32_t column, std::int32_t row, std::uint8_t red, std::uint8_t green,
                                         std::uint8_t blue);

    // World window and screen mapping.
    void SetWorldWindow(double xmin, double xmax, double ymin, double ymax);
    [[gnu::always_inline]] std::int32_t ScreenX(double x) const;
    [[gnu::always_inline]] std::int32_t ScreenY(double y) const;
    // The mapping before it is rounded to a column or row: a per-point expression, ScaleX * x + OffsetX
    // and OffsetY - ScaleY * y, whose value the rounding takes.
    [[gnu::always_inline]] PointExpression::ProductPlus MapX(double x) const;
    [[gnu::always_inline]] PointExpression::ValueMinusProduct MapY(double y) const;

    // Viewing transform.
    Point3D VecSub(const Point3D& from, const Point3D& to) const;
    double VecDot(const Point3D& u, const Point3D& v) const;
    double VecLength(const Point3D& u) const;
    void SetViewAngles(double horizontal, double vertical);
    [[gnu::always_inline]] PlanePoint Project(const Point3D& point) const;
    // The same image with its coordinates rounded to doubles but not yet checked.
    [[gnu::always_inline]] PlanePoint ProjectRounded(const Point3D& point) const;

    // Points and segments.
    [[gnu::always_inline]] void PlotPoint3D(const Point3D& point, std::uint8_t red, std::uint8_t green,
                                            std::uint8_t blue);
    // A point step by step: projected, mapped, put, each step with its checks.
    [[gnu::noinline, gnu::cold]] void PlotPointChecked(const Point3D& point, std::uint8_t red, std::uint8_t green,
                                                       std::uint8_t blue);
    void DrawSegment3D(const Point3D& from, const Point3D& to, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

private:
    TImage ImageControl;
};

// The per-point path is always inline, wherever the drawing is compiled: a point costs its arithmetic
// and three byte stores.

// A row outside the raster is refused by the row access; a column outside it is not drawn.
inline void Engine3D::PutPixel(std::int32_t column, std::int32_t row, std::uint8_t red, std::uint8_t green,
                               std::uint8_t blue) {
    TRaster& raster = Image->Raster;
    raster.ScanLine(row);
    if (static_cast<std::uint32_t>(column) >= static_cast<std::uint32_t>(raster.Width())) return;
    raster.Put(column, row, red, green, blue);
}

// The per-point formulas widen their stored doubles with `Widened`, not `Ext`: each is an expression of
// a fixed shape (PointExpression.h) whose value is taken only where it is rounded, by the unit operator
// by operator, by the software format decided in doubles where its bound can.
inline PointExpression::ProductPlus Engine3D::MapX(double x) const {
    using Extended::Widened;
    return Widened(ScaleX) * x + OffsetX;
}

inline PointExpression::ValueMinusProduct Engine3D::MapY(double y) const {
    using Extended::Widened;
    return Widened(OffsetY) - Widened(ScaleY) * y;
}

inline std::int32_t Engine3D::ScreenX(double x) const { return Extended::RoundToInt32(MapX(x)); }
inline std::int32_t Engine3D::ScreenY(double y) const { return Extended::RoundToInt32(MapY(y)); }

inline PlanePoint Engine3D::ProjectRounded(const Point3D& point) const {
    using Extended::Rounded, Extended::Widened;
    const Point3D p = point;
    const auto& M = ProjectionMatrix;
    PlanePoint image;
    image.X = Rounded((Widened(M[0][0]) * p.x + Widened(M[1][0]) * p.y) + Widened(M[2][0]) * p.z);
    image.Y = Rounded((Widened(M[0][1]) * p.x + Widened(M[1][1]) * p.y) + Widened(M[2][1]) * p.z);
    return image;
}

inline PlanePoint Engine3D::Project(const Point3D& point) const {
    using namespace Extended;
    const PlanePoint image = ProjectRounded(point);
    return {CheckStored(image.X), CheckStored(image.Y)};
}

// A point whose pixel lies in the raster has passed every check on its way there: a coordinate beyond
// the double range or not a number maps to no integer, and so to no pixel. The others go step by step,
// which raises the message of the first check that fails, or leaves an unseen column undrawn.
inline void Engine3D::PlotPoint3D(const Point3D& point, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    using namespace Extended;
    const PlanePoint image = ProjectRounded(point);
    const std::int32_t column = NearestOrIndefinite(MapX(image.X));
    const std::int32_t row = NearestOrIndefinite(MapY(image.Y));
    TRaster& raster = Image->Raster;
    if (!raster.Contains(column, row)) [[unlikely]]
        return PlotPointChecked(point, red, green, blue);
    raster.Put(column, row, red, green, blue);
}
