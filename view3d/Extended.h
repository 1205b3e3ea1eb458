#pragma once
// The arithmetic of the engine: every expression is evaluated in x87 extended precision (64-bit
// significand, round to nearest) and every value the engine keeps is rounded to a double where it is
// stored. Faults are explicit checks that raise the system's messages; underflow, denormals and
// inexact results pass silently.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "SystemError.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "Ormelin needs long double in the x87 extended format (64-bit significand), as on x86-64 "
              "Linux with GCC or Clang");
static_assert(std::numeric_limits<double>::is_iec559, "Ormelin needs IEEE 754 doubles");

namespace Extended {

// Widens a stored double so that the expression it starts is evaluated in extended precision.
inline constexpr long double Ext(double v) { return v; }

// The extended values nearest to pi and to 1/180 (the compiler rounds the quotient correctly).
inline constexpr long double Pi = 0xc.90fdaa22168c235p-2L;
inline constexpr long double InvOf180 = 1.0L / 180.0L;

[[noreturn]] inline void RaiseStoreFault(double stored) {
    Raise(std::isnan(stored) ? Msg::InvalidOperation : Msg::Overflow);
}

// Rounds to the nearest double, as a value is rounded where it is stored; beyond the double range
// that is "Floating point overflow".
[[gnu::always_inline]] inline double Store(long double v) {
    const double stored = static_cast<double>(v);
    // Infinite or NaN is an exponent of all ones. Tested on the bits, so that the check of every point
    // leaves the floating-point units to the arithmetic.
    if ((std::bit_cast<std::uint64_t>(stored) << 1) >= (std::uint64_t{0x7FF} << 53)) [[unlikely]]
        RaiseStoreFault(stored);
    return stored;
}

// n / d: a non-zero over zero is "Floating point division by zero", zero over zero is invalid.
inline long double Divide(long double n, long double d) {
    if (d == 0.0L) [[unlikely]]
        Raise(n == 0.0L || std::isnan(n) ? Msg::InvalidOperation : Msg::DivisionByZero);
    return n / d;
}

inline long double SquareRoot(long double v) {
    if (v < 0.0L) [[unlikely]]
        Raise(Msg::InvalidOperation);
    return sqrtl(v);
}

// Sine and cosine give 0 for an argument of magnitude 2^63 or more, the processor's limit.
inline constexpr long double TrigLimit = 0x1p63L;

inline long double Sine(long double x) { return fabsl(x) >= TrigLimit ? 0.0L : sinl(x); }
inline long double Cosine(long double x) { return fabsl(x) >= TrigLimit ? 0.0L : cosl(x); }

// Nearest signed 32-bit integer, halves to even, applied to the extended value itself. Not finite or
// beyond the 32-bit range is "Invalid floating point operation"; 2147483647.5 already is, as its even
// neighbour is 2147483648, while -2147483648.5 still lands on -2147483648.
[[gnu::always_inline]] inline std::int32_t RoundToInt32(long double v) {
    // The processor's own integer store rounds in its default mode, to nearest with halves to even, and
    // gives the 64-bit "integer indefinite" (far outside the 32-bit range) for anything not finite or
    // too large.
    long long nearest;
    asm("fistpll %0" : "=m"(nearest) : "t"(v) : "st");
    if (nearest < INT32_MIN || nearest > INT32_MAX) [[unlikely]]
        Raise(Msg::InvalidOperation);
    return static_cast<std::int32_t>(nearest);
}

}  // namespace Extended
