#pragma once
// One picture of a run, a single one, a sweep's or a batch line's: the three texts of the edit boxes
// and the cut's axis, and where its picture goes.

#include <QByteArray>
#include <QString>
#include <string>

#include "Scene.h"

struct FrameTexts {
    std::string Horizontal = "30", Vertical = "20", Coordinate = "128";  // the control panel's defaults
    Scene::Channel Axis = Scene::Red;
};

struct FrameJob {
    FrameTexts Texts;
    QString File;
    QByteArray Format;  // the writer's name for it, "png" or "ppm"
    std::string Label;  // "frame 12" or "line 7"
};

// The shortest text that reads back as exactly this double: a value as it is typed, and as the
// renderer's lines show it.
std::string ShortestText(double value);
