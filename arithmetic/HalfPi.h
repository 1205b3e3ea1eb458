#pragma once
// pi/2 to as many bits as a step needs, from integers alone, with a counted error: the constant of the
// exact argument reduction of the sine and cosine.

#include <cstdint>

#include "WideInteger.h"

// Writes an approximation of pi/2 * 2^bits into `out` (at least bits / 64 + 1 words) and returns a
// bound of its error, in units of its last place. The first few hundred bits are computed once per
// process and kept (safely for any number of threads); longer ones each time they are asked for.
std::uint64_t HalfPi(WideInteger::Wide out, int bits);
