#pragma once
// A finite, non-zero extended value taken apart, the same in every build of the arithmetic:
// value = (-1)^Negative * Significand * 2^Exponent, with bit 63 of the significand set.

#include <cstdint>

struct ExtendedParts {
    bool Negative = false;
    std::uint64_t Significand = 0;
    std::int32_t Exponent = 0;

    friend bool operator==(const ExtendedParts&, const ExtendedParts&) = default;
};
