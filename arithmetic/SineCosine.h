#pragma once
// The sine and cosine of an extended argument rounded correctly to the extended format (to nearest,
// halves to even), from integer arithmetic alone: one function, bit for bit, on every processor, in
// both builds of the arithmetic and in WebAssembly. It works on the argument's parts; the engine calls
// Extended::Sine and Extended::Cosine (Extended.h, ExtendedSineCosine.cpp), which answer the special
// arguments themselves and hand the rest to it.

#include <cstdint>

#include "ExtendedParts.h"
#include "WideInteger.h"

namespace SineCosine {

enum class Function : std::uint8_t { Sine, Cosine };

struct Result {
    ExtendedParts Value;
    int Rounds = 0;  // the precisions tried: 1 when the first decided
};

// The fraction bits of the first try, which decides all but results very near a half-way point between
// two extended numbers (how near: docs/SINE-AND-COSINE.md, Method, 3); the rest take twice as many
// bits, then four times, and so on.
inline constexpr int FirstBits = 192;

// For 2^-32 <= |x| < 2^63 (Extended::Sine and Extended::Cosine take the rest); else std::domain_error.
// `bits` (64 or more) is the first precision: the tests set it low, so that the later rounds and the
// error bounds that decide between them are exercised.
Result Nearest(Function f, const ExtendedParts& x, int bits = FirstBits);

// The extended value nearest to v * 2^-bits, for v > 0 (else std::logic_error); halves to even.
ExtendedParts NearestTo(WideInteger::ConstWide v, int bits);

}  // namespace SineCosine
