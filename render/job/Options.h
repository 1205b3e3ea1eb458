#pragma once
// The renderer's command line: the three texts of the edit boxes, the cut's axis, and where the
// picture goes; or a sweep of one parameter, or a batch of lines, and where the frames go.

#include <QByteArray>
#include <QString>
#include <optional>

#include "Frame.h"
#include "Problem.h"
#include "Sweep.h"

struct RenderOptions {
    FrameTexts Texts;  // as typed, converted later exactly as the edit boxes' texts are
    bool Verbose = false;
    bool Help = false, Version = false;  // print the usage or the version, and nothing else
    QString File;       // "-" is standard output; for a sweep, a pattern with the frame number
    QByteArray Format;  // the writer's name for it: "png", "ppm", or "webp" for an animation
    std::optional<Sweep> Sweeping;
    std::optional<QString> Batch;  // "-" is standard input
    int Fps = 12;
};

// A problem when the command line is not usable.
Problem ParseOptions(int argc, char** argv, RenderOptions& options);

const char* UsageText();
// "ormelin-render" and the project's version.
const char* VersionText();
