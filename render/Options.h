#pragma once
// The renderer's command line: the three texts of the edit boxes, the cut's axis, and where the
// picture goes.

#include <QByteArray>
#include <QString>
#include <string>

#include "Scene.h"

struct RenderOptions {
    // As typed, converted later exactly as the edit boxes' texts are; the control panel's defaults.
    std::string Horizontal = "30", Vertical = "20", Coordinate = "128";
    Scene::Channel Axis = Scene::Red;
    bool Verbose = false;
    bool Help = false;
    QString File;          // "-" is standard output
    QByteArray Format;     // the image writer's name for it: "png" or "ppm"
};

// Empty when the command line is usable, else the reason it is not.
QString ParseOptions(int argc, char** argv, RenderOptions& options);

const char* UsageText();
