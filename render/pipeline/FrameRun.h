#pragma once
// A run of many frames, a sweep's or a batch's: drawn one after another by the one engine, encoded
// and written on every core while the next are drawn.

#include "Options.h"

// The exit status: 0 all drawn and written, 1 a drawing ended with an error, 2 a bad batch line, a
// batch that could not be read to its end or a file not written, 130 interrupted.
int RunFrames(const RenderOptions& options);
