#pragma once
// What the names of the output files say: a picture's format by the ending, and for a sweep's files
// the frame number in the name.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "Problem.h"

// The writer's name for a picture file by its ending, "png" or "ppm", or "webp" when `animation`
// allows it; empty for any other.
QByteArray PictureFormatOf(const QString& file, bool animation);

// An output name with at most one frame number in it, printf-style: %d, %5d or %05d; %% is a per
// cent sign. A problem when it is not usable; `numbered` says whether it has a number.
Problem CheckFramePattern(const QString& pattern, bool& numbered);
// The name of frame k (a name without a number is itself).
QString FrameFileName(const QString& pattern, std::int64_t k);
