#pragma once
// A batch: one picture a line, each line the horizontal, vertical and coordinate texts, the axis and
// the output file, separated by tabs.

#include <QString>
#include <string_view>
#include <vector>

#include "Frame.h"
#include "Problem.h"

// One line; a final carriage return is dropped. A problem when it is not usable.
Problem ParseBatchLine(std::string_view line, FrameTexts& texts, QString& file);

// The usable lines of FILE ("-" is standard input) as frames, labelled with their numbers; each bad
// one is left out, its problem in `badLines` with its number. A problem when the file cannot be read.
Problem ReadBatch(const QString& name, std::vector<FrameJob>& jobs, std::vector<Problem>& badLines);
