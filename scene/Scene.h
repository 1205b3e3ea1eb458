#pragma once
// The one picture Ormelin draws: the faces R = 0, G = 0 and B = 0 of the RGB cube point by point,
// the three colour axes as pen lines, then the chosen cut with its two edge lines, every point in its
// own colour. The view is the 3-D view window; any type with the same operations will do, so that the
// order of the drawing can be followed call by call.

#include <cstdint>

#include "Extended.h"
#include "Point3D.h"

// The view's picture as start-up sizes it, the window's client area and the raster alike.
inline constexpr std::int32_t PictureWidth = 500, PictureHeight = 500;

struct SceneParameters {
    double Horizontal = 30;  // degrees
    double Vertical = 20;    // degrees
    std::uint8_t Coordinate = 128;
    bool Red = true, Green = false, Blue = false;  // which cuts are selected
};

namespace Scene {

enum Channel : std::uint8_t { Red, Green, Blue };

struct Segment {
    Point3D From, To;
    std::uint8_t R, G, B;
};

// The three axes, from the origin to 300, beyond the cube's 255, in their pure colours.
inline constexpr Segment Axes[3] = {
    {{0, 0, 0}, {300, 0, 0}, 255, 0, 0},
    {{0, 0, 0}, {0, 300, 0}, 0, 255, 0},
    {{0, 0, 0}, {0, 0, 300}, 0, 0, 255},
};

// The two lines in which the cut at c meets the planes at 0 of the other axes, in drawing order.
inline void CutEdges(Channel axis, std::uint8_t c, Segment (&edges)[2]) {
    const double C = c;
    switch (axis) {
    case Red:
        edges[0] = {{C, 0, 0}, {C, 300, 0}, c, 255, 0};
        edges[1] = {{C, 0, 0}, {C, 0, 300}, c, 0, 255};
        break;
    case Green:
        edges[0] = {{0, C, 0}, {300, C, 0}, 255, c, 0};
        edges[1] = {{0, C, 0}, {0, C, 300}, 0, c, 255};
        break;
    case Blue:
        edges[0] = {{0, 0, C}, {0, 300, C}, 0, 255, c};
        edges[1] = {{0, 0, C}, {300, 0, C}, 255, 0, c};
        break;
    }
}

template <class View>
void DrawSegment(View& view, const Segment& s) {
    view.PointA = s.From;
    view.PointB = s.To;
    view.DrawSegment3D(view.PointA, view.PointB, s.R, s.G, s.B);
}

// 255 by 255 points in the plane where channel Fixed is `value`: the outer counter runs over the
// first other channel, the inner over the second, both 0 to 254. The picture reaches the screen after
// every row whose outer counter is a multiple of 10.
template <Channel Fixed, class View>
void DrawPlane(View& view, std::uint8_t value) {
    for (int outer = 0; outer <= 254; ++outer) {
        for (int inner = 0; inner <= 254; ++inner) {
            std::uint8_t rgb[3];
            rgb[Fixed] = value;
            rgb[Fixed == Red ? Green : Red] = static_cast<std::uint8_t>(outer);
            rgb[Fixed == Blue ? Green : Blue] = static_cast<std::uint8_t>(inner);
            view.PointA = {double(rgb[Red]), double(rgb[Green]), double(rgb[Blue])};
            view.PlotPoint3D(view.PointA, rgb[Red], rgb[Green], rgb[Blue]);
        }
        if (outer % 10 == 0) view.Image->Repaint();
    }
}

template <Channel Axis, class View>
void DrawCut(View& view, std::uint8_t c) {
    DrawPlane<Axis>(view, c);
    Segment edges[2];
    CutEdges(Axis, c, edges);
    DrawSegment(view, edges[0]);
    DrawSegment(view, edges[1]);
    view.Image->Repaint();
}

}  // namespace Scene

// Everything Start does once the parameters are read: clear, set the world window and the view, draw.
// An error ends the drawing where it arises; what was drawn stays in the raster.
template <class View>
void DrawRgbCube(View& view, const SceneParameters& p) {
    using namespace Extended;
    using namespace Scene;

    view.ClearImage(255, 255, 255);

    // The world window takes the image's aspect ratio, so both scales come out equal.
    view.XMin = -250.0;
    view.XMax = 300.0;
    view.YMin = -200.0;
    const Ext W = view.Image->Width(), H = view.Image->Height();
    view.YMax = Store(Divide((Ext(view.XMax) - view.XMin) * H, W) + view.YMin);
    view.SetWorldWindow(view.XMin, view.XMax, view.YMin, view.YMax);

    view.SetViewAngles(p.Horizontal, p.Vertical);

    DrawPlane<Red>(view, 0);
    DrawPlane<Green>(view, 0);
    DrawPlane<Blue>(view, 0);

    view.Image->Canvas.Pen.Width = 2;
    for (const Segment& axis : Axes) DrawSegment(view, axis);
    view.Image->Repaint();

    // Each radio test stands on its own.
    if (p.Red) DrawCut<Red>(view, p.Coordinate);
    if (p.Green) DrawCut<Green>(view, p.Coordinate);
    if (p.Blue) DrawCut<Blue>(view, p.Coordinate);
}
