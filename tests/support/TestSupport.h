#pragma once
// Small pieces several test programs share, toolkit-free: the toolkit-free layers' tests include it.

#include <cmath>
#include <cstdint>
#include <string>

#include "Extended.h"
#include "SystemError.h"

// A long double of at most 64 significant bits, in the extended format of the build, exactly.
inline Extended::Ext ExtOf(long double v) {
#if ORMELIN_SOFTWARE_EXTENDED
    using Kind = SoftExtended::Kind;
    const bool negative = std::signbit(v);
    if (std::isnan(v)) return SoftExtended::Special(Kind::NaN, negative);
    if (std::isinf(v)) return SoftExtended::Special(Kind::Infinite, negative);
    if (v == 0) return SoftExtended::Special(Kind::Zero, negative);
    int exponent;
    const long double fraction = frexpl(fabsl(v), &exponent);  // in [1/2, 1)
    return SoftExtended::FromParts(negative, static_cast<std::uint64_t>(ldexpl(fraction, 64)), exponent - 64);
#else
    return v;
#endif
}

// Runs operation and says which of the system's messages it raised, or "" if it raised none.
template <typename Operation>
std::string FaultOf(Operation operation) {
    try {
        operation();
    } catch (const SystemError& error) {
        return error.what();
    }
    return "";
}
