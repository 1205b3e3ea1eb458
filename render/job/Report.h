#pragma once
// Standard error carries the renderer's own lines, one a call, for scripts and people to read; of the
// toolkit's messages, only its errors.

#include <string>

#include "Problem.h"

void PrintLine(const std::string& line);
// The line that reports a problem of the run: "ormelin-render: " and its reason.
std::string ReportLine(const Problem& problem);
void Report(const Problem& problem);

// From here on the toolkit's notes about its environment are dropped; its critical and fatal errors
// are not.
void DropToolkitNotes();
