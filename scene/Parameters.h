#pragma once
// The parameters of one Start, read from the texts of the three edit boxes in the order Start reads
// them (horizontal angle, vertical angle, cut coordinate), so that the same text fails the same way
// wherever it comes from. The coordinate keeps the low 8 bits: 300 gives 44, -1 gives 255.

#include <string_view>

#include "Scene.h"

SceneParameters ReadParameters(std::string_view horizontal, std::string_view vertical, std::string_view coordinate,
                               bool red, bool green, bool blue);
