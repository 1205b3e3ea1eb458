#pragma once
// The Start action on the engine, as the control panel's Start button does it with these texts.

#include <string>

#include "Engine3D.h"
#include "Frame.h"
#include "Problem.h"

// Reads the texts, prints the parameter line and draws; with `verbose`, prints the fields the drawing
// used, or had set when it stopped. A problem, the error's message with its full stop, when the
// drawing ended with one; a text that fails to convert ends it before the raster is cleared and before
// the parameter line. The lines begin with `prefix`; with `quiet`, none are printed.
Problem Start(Engine3D& view, const FrameTexts& texts, bool verbose, bool quiet, const std::string& prefix = {});
