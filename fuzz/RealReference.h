#pragma once
// A second, independent reading of the texts ParseReal takes, and an exact test of the rounding: the
// decimal a text stands for is compared with the midpoints between neighbouring doubles in whole-number
// arithmetic, never through another decimal conversion. Built without the fuzzer's coverage, as its
// branches say nothing about the conversion under test and would only slow the search.

#include <cstdint>
#include <string>
#include <string_view>

// What a text stands for: Digits as one whole number times ten to the Exponent, with the sign. A
// malformed text stands for its mantissa digits alone, unsigned.
struct Decimal {
    std::string Digits;
    std::int64_t Exponent = 0;
    bool Negative = false;
};

Decimal ReadDecimal(std::string_view text);

// Whether the decimal rounds to nearest (halves to even) to the magnitude, or, for an overflow, lies
// at or beyond the midpoint between the largest double and 2^1024.
bool RoundsTo(const Decimal& decimal, bool overflow, double magnitude);
