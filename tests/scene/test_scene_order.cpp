// The order of the RGB cube picture's drawing, call by call, on a view that records what the scene
// asks of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CubeLayers.h"
#include "Point3D.h"
#include "Scene.h"

namespace {

constexpr int Size = 500;

struct Call {
    enum Kind { Clear, WorldWindow, ViewAngles, Plot, Line, Repaint } What;
    double Values[6] = {};
    std::uint8_t R = 0, G = 0, B = 0;
    int PenWidth = 0;
    bool ThroughWorkingPoints = false;  // the point(s) passed are PointA (and PointB)
    bool operator==(const Call&) const = default;
};

std::string Describe(const Call& c) {
    static const char* names[] = {"Clear", "WorldWindow", "ViewAngles", "Plot", "Line", "Repaint"};
    std::string s = names[c.What];
    for (double v : c.Values) s += " " + std::to_string(v);
    return s + " colour " + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + " pen " +
           std::to_string(c.PenWidth) + (c.ThroughWorkingPoints ? " via working points" : "");
}

struct RecordingView {
    struct PenRecord {
        int Width = 1;
    };
    struct CanvasRecord {
        PenRecord Pen;
    };
    struct ImageRecord {
        explicit ImageRecord(std::vector<Call>* calls) : Calls(calls) {}
        std::vector<Call>* Calls;
        int W = Size, H = Size;
        CanvasRecord Canvas;
        int Width() const { return W; }
        int Height() const { return H; }
        void Repaint() { Calls->push_back({Call::Repaint}); }
    };

    RecordingView() { Calls.reserve(400000); }
    RecordingView(const RecordingView&) = delete;

    std::vector<Call> Calls;
    ImageRecord Recorded = ImageRecord(&Calls);
    ImageRecord* Image = &Recorded;
    Point3D PointA, PointB;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;

    void ClearImage(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Calls.push_back({Call::Clear, {}, r, g, b}); }
    void SetWorldWindow(double xmin, double xmax, double ymin, double ymax) {
        Calls.push_back({Call::WorldWindow, {xmin, xmax, ymin, ymax}});
    }
    void SetViewAngles(double h, double v) { Calls.push_back({Call::ViewAngles, {h, v}}); }
    void PlotPoint3D(const Point3D& p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Calls.push_back({Call::Plot, {p.x, p.y, p.z}, r, g, b, 0, &p == &PointA});
    }
    void DrawSegment3D(const Point3D& from, const Point3D& to, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Calls.push_back({Call::Line,
                         {from.x, from.y, from.z, to.x, to.y, to.z},
                         r,
                         g,
                         b,
                         Image->Canvas.Pen.Width,
                         &from == &PointA && &to == &PointB});
    }
};

// The calls a drawing makes: its sets row by row with a repaint after every tenth, its lines, and a
// repaint after the axes and after each cut's edges.
std::vector<Call> ExpectedCalls(const SceneParameters& p, double ymax) {
    std::vector<Call> calls = {{Call::Clear, {}, 255, 255, 255},
                               {Call::WorldWindow, {-250, 300, -200, ymax}},
                               {Call::ViewAngles, {p.Horizontal, p.Vertical}}};
    const std::vector<Layer> layers = LayersOf(p);
    for (std::size_t k = 0; k < layers.size(); ++k) {
        if (layers[k].IsLine) {
            const Segment& s = layers[k].Line;
            calls.push_back({Call::Line,
                             {s.From.x, s.From.y, s.From.z, s.To.x, s.To.y, s.To.z},
                             s.Colour.R,
                             s.Colour.G,
                             s.Colour.B,
                             2,
                             true});
            if (k + 1 == layers.size() || !layers[k + 1].IsLine) calls.push_back({Call::Repaint});
            continue;
        }
        int inRow = 0, row = 0;
        ForEachPoint(layers[k], [&](const Point3D& point, Rgb colour) {
            calls.push_back({Call::Plot, {point.x, point.y, point.z}, colour.R, colour.G, colour.B, 0, true});
            if (++inRow == 255) {
                if (row % 10 == 0) calls.push_back({Call::Repaint});
                inRow = 0;
                ++row;
            }
        });
    }
    return calls;
}

struct Counts {
    int Plots = 0, Lines = 0, Repaints = 0;
};
Counts CountsOf(const std::vector<Call>& calls) {
    Counts n;
    for (const Call& c : calls) {
        n.Plots += c.What == Call::Plot;
        n.Lines += c.What == Call::Line;
        n.Repaints += c.What == Call::Repaint;
    }
    return n;
}

void ExpectCalls(const std::vector<Call>& actual, const std::vector<Call>& expected) {
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (!(actual[i] == expected[i])) {
            ADD_FAILURE() << "call " << i << " is " << Describe(actual[i]) << "\n instead of " << Describe(expected[i]);
            return;
        }
    EXPECT_EQ(actual.size(), expected.size());
}

// One cut: 4 x 65,025 points, 5 lines, 106 repaints (26 per point set, one after the axes, one after the
// cut's edges), the first right after row 0 of face 1; faces 1, 2, 3, axes, cut points, cut edges.
TEST(SceneOrder, DefaultDrawingMakesItsCallsInOrder) {
    RecordingView view;
    DrawRgbCube(view, SceneParameters{});
    const Counts n = CountsOf(view.Calls);
    EXPECT_EQ(n.Plots, 260100);
    EXPECT_EQ(n.Lines, 5);
    EXPECT_EQ(n.Repaints, 106);
    ASSERT_GT(view.Calls.size(), 259u);
    EXPECT_EQ(view.Calls[258].What, Call::Repaint);  // clear, window, angles, 255 points
    for (std::size_t i = 3; i < 258; ++i) ASSERT_EQ(view.Calls[i].What, Call::Plot) << i;
    ExpectCalls(view.Calls, ExpectedCalls(SceneParameters{}, 350));
    EXPECT_EQ(view.XMin, -250);
    EXPECT_EQ(view.XMax, 300);
    EXPECT_EQ(view.YMin, -200);
    EXPECT_EQ(view.YMax, 350);
    EXPECT_EQ(view.Image->Canvas.Pen.Width, 2);
}

// Each cut test stands on its own: all three selected draw the red, green and blue cuts in that order,
// each with its edges and its repaint; none selected draws no cut.
TEST(SceneOrder, SelectedCutsAreDrawnRedGreenBlueEachOnItsOwn) {
    struct Case {
        bool Red, Green, Blue;
        int Plots, Lines, Repaints;
    };
    const Case cases[] = {{true, true, true, 6 * 65025, 9, 160},
                          {false, false, false, 3 * 65025, 3, 79},
                          {false, true, true, 5 * 65025, 7, 133},
                          {true, false, true, 5 * 65025, 7, 133}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Red) + std::to_string(c.Green) + std::to_string(c.Blue));
        SceneParameters p;
        p.Coordinate = 77;
        p.Horizontal = 12.5;
        p.Vertical = -7;
        p.Red = c.Red;
        p.Green = c.Green;
        p.Blue = c.Blue;
        RecordingView view;
        DrawRgbCube(view, p);
        const Counts n = CountsOf(view.Calls);
        EXPECT_EQ(n.Plots, c.Plots);
        EXPECT_EQ(n.Lines, c.Lines);
        EXPECT_EQ(n.Repaints, c.Repaints);
        ExpectCalls(view.Calls, ExpectedCalls(p, 350));
    }
}

// The world window's top follows the image's aspect ratio, so both scales are equal.
TEST(SceneOrder, WorldWindowTopFollowsTheImageAspectRatio) {
    const struct {
        int Width, Height;
        double YMax;
    } cases[] = {{500, 500, 350}, {500, 400, 240}, {400, 500, 487.5}, {550, 300, 100}, {1000, 1, -199.45}};
    for (const auto& c : cases) {
        RecordingView view;
        view.Recorded.W = c.Width;
        view.Recorded.H = c.Height;
        SceneParameters p;
        p.Red = false;
        DrawRgbCube(view, p);
        EXPECT_EQ(view.YMax, c.YMax) << c.Width << " by " << c.Height;
        ASSERT_EQ(view.Calls[1].What, Call::WorldWindow);
        EXPECT_EQ(view.Calls[1], (Call{Call::WorldWindow, {-250, 300, -200, c.YMax}}));
    }
}

}  // namespace
