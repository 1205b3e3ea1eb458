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
    QString File;                        // "-" is standard output; for a sweep, a pattern with the frame number
    QByteArray Format;                   // the writer's name for it: "png", "ppm", or "webp" for an animation
    std::optional<Sweep> Sweeping;
    std::optional<QString> Batch;  // "-" is standard input
    int Fps = 12;
    bool FileGiven = false, FpsGiven = false;  // -o and --fps were typed (-o= gives an empty name)
};

// The command line read into `options`, each value as it was given, converted where it has a type of
// its own (the sweep, the axis, --fps). A problem when an option is unknown, lacks its value or has
// one that does not read. With --help or --version nothing else is read.
Problem ReadOptions(int argc, char** argv, RenderOptions& options);
// Whether the options read go together: which are required, which exclude each other, the output file
// against a single picture, a sweep or a batch; settles the output's Format.
Problem CheckOptions(RenderOptions& options);
// ReadOptions, then CheckOptions unless the help or the version is asked for: any fault in reading is
// reported before any in the combination.
Problem ParseOptions(int argc, char** argv, RenderOptions& options);

const char* UsageText();
// "ormelin-render" and the project's version.
const char* VersionText();
