#pragma once
// What the RGB cube picture is made of, in drawing order: point sets of 255 by 255 points with one
// channel fixed, and coloured segments. Where each lands is left to the engine's own projection and
// mapping; the tests that hold a drawing to it place them so.

#include <cstdint>
#include <vector>

#include "Point3D.h"
#include "RasterPixels.h"
#include "Scene.h"

enum Channel { Red, Green, Blue };

struct Segment {
    Point3D From, To;
    Rgb Colour;
};

struct Layer {
    bool IsLine;
    Channel Fixed;  // of a point set
    std::uint8_t Value;
    Segment Line;
};

inline std::vector<Layer> LayersOf(const SceneParameters& p) {
    std::vector<Layer> layers = {{false, Red, 0, {}},
                                 {false, Green, 0, {}},
                                 {false, Blue, 0, {}},
                                 {true, Red, 0, {{0, 0, 0}, {300, 0, 0}, {255, 0, 0}}},
                                 {true, Red, 0, {{0, 0, 0}, {0, 300, 0}, {0, 255, 0}}},
                                 {true, Red, 0, {{0, 0, 0}, {0, 0, 300}, {0, 0, 255}}}};
    const std::uint8_t c = p.Coordinate;
    const double C = c;
    const auto cut = [&](Channel axis, Segment first, Segment second) {
        layers.push_back({false, axis, c, {}});
        layers.push_back({true, axis, c, first});
        layers.push_back({true, axis, c, second});
    };
    if (p.Red) cut(Red, {{C, 0, 0}, {C, 300, 0}, {c, 255, 0}}, {{C, 0, 0}, {C, 0, 300}, {c, 0, 255}});
    if (p.Green) cut(Green, {{0, C, 0}, {300, C, 0}, {255, c, 0}}, {{0, C, 0}, {0, C, 300}, {0, c, 255}});
    if (p.Blue) cut(Blue, {{0, 0, C}, {0, 300, C}, {0, 255, c}}, {{0, 0, C}, {300, 0, C}, {255, 0, c}});
    return layers;
}

// Calls f(point, colour) for the 255 by 255 points of a set.
template <class F>
void ForEachPoint(const Layer& set, F&& f) {
    for (int i = 0; i <= 254; ++i)
        for (int j = 0; j <= 254; ++j) {
            std::uint8_t rgb[3];
            rgb[set.Fixed] = set.Value;
            rgb[set.Fixed == Red ? Green : Red] = static_cast<std::uint8_t>(i);
            rgb[set.Fixed == Blue ? Green : Blue] = static_cast<std::uint8_t>(j);
            f(Point3D{double(rgb[0]), double(rgb[1]), double(rgb[2])}, Rgb{rgb[0], rgb[1], rgb[2]});
        }
}
