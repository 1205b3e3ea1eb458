#pragma once
// The pictures of one run: a single one, a sweep of one parameter, or the lines of a batch. Each
// frame is the three texts of the edit boxes and the cut's axis, and where its picture goes.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "Scene.h"

struct FrameTexts {
    std::string Horizontal = "30", Vertical = "20", Coordinate = "128";  // the control panel's defaults
    Scene::Channel Axis = Scene::Red;
};

// One parameter from From to To by Step: value k is From + k * Step, each rounded once, for k = 0,
// 1, ... while it has not passed To.
struct Sweep {
    enum Parameter : std::uint8_t { Horizontal, Vertical, Coordinate } Name = Horizontal;
    double From = 0, To = 0, Step = 1;
    std::int64_t Frames = 0;

    static constexpr std::int64_t MostFrames = 100000;

    // Empty when the four texts make a sweep, else the reason they do not.
    QString Set(std::string_view name, std::string_view from, std::string_view to, std::string_view step);
    double Value(std::int64_t k) const { return From + static_cast<double>(k) * Step; }
    // The frame's texts: `base` with the swept one replaced by the value's shortest exact text (a
    // coordinate as its whole number).
    FrameTexts Frame(std::int64_t k, const FrameTexts& base) const;
};

// The shortest text that reads back as exactly this double.
std::string ShortestText(double value);

// An output name with at most one frame number in it, printf-style: %d, %5d or %05d; %% is a
// per cent sign. Empty when usable, else the reason.
QString CheckFramePattern(const QString& pattern, bool& numbered);
// The name of frame k (a name without a number is itself).
QString FrameFileName(const QString& pattern, std::int64_t k);

// The writer's name for a picture file by its ending, "png" or "ppm", or "webp" when `animation`
// allows it; empty for any other.
QByteArray PictureFormatOf(const QString& file, bool animation);

// One line of a batch: the horizontal, vertical and coordinate texts, the axis and the output file,
// separated by tabs; a final carriage return is dropped. Empty when usable, else the reason.
QString ParseBatchLine(std::string_view line, FrameTexts& texts, QString& file);
