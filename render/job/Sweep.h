#pragma once
// A sweep: one parameter from From to To by Step, a frame for each value, as if typed.

#include <cstdint>
#include <string_view>

#include "Frame.h"
#include "Problem.h"

// Value k is From + k * Step, each rounded once, for k = 0, 1, ... while it has not passed To; From = To
// is one frame whatever the step, once it is not 0. The frames are counted, never stepped through, so
// that a sweep too long, or one whose step does not move From, is refused at once.
struct Sweep {
    enum Parameter : std::uint8_t { Horizontal, Vertical, Coordinate } Name = Horizontal;
    double From = 0, To = 0, Step = 1;
    std::int64_t Frames = 0;

    static constexpr std::int64_t MostFrames = 100000;

    // A problem when the four texts do not make a sweep.
    Problem Set(std::string_view name, std::string_view from, std::string_view to, std::string_view step);
    double Value(std::int64_t k) const { return From + static_cast<double>(k) * Step; }
    // The frame's texts: `base` with the swept one replaced by the value's shortest exact text (a
    // coordinate as its whole number).
    FrameTexts Frame(std::int64_t k, const FrameTexts& base) const;
};
