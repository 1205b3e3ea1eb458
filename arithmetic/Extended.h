#pragma once
// The arithmetic of the engine: every expression is evaluated in extended precision (64-bit
// significand, round to nearest) and every value the engine keeps is rounded to a double where it is
// stored. Faults are explicit checks that raise the system's messages; underflow, denormals and
// inexact results pass silently.
//
// `Ext` is the extended type: the x87 unit's `long double` on x86 processors, or the same format in
// software (SoftExtended), chosen when the build is configured. The formulas read the same with both.
// The per-point formulas are expressions of a fixed shape instead (PointExpression.h), whose value is
// taken only where they end.
//
// Each step that the drawing checks has an unchecked partner for the paths that check otherwise:
//   Store(v)          rounds to a double and raises the overflow or invalid fault;
//   Rounded(v)        rounds to a double and leaves the check to CheckStored;
//   SquareRoot(v)     raises the invalid fault for a negative v; UncheckedRoot(v) does not;
//   RoundToInt32(v)   the nearest 32-bit integer, halves to even, raising the invalid fault where there
//                     is none; NearestOrIndefinite(v) gives INT32_MIN there, as the unit's store does.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ExtendedParts.h"
#include "SystemError.h"

#include "PointExpression.h"
#if ORMELIN_SOFTWARE_EXTENDED
#include "SoftExpression.h"
#else
static_assert(std::numeric_limits<long double>::digits == 64,
              "the hardware extended format is the x87's (64-bit significand), as on x86-64 Linux with GCC or "
              "Clang; elsewhere configure with -DORMELIN_EXTENDED=software");
#endif
static_assert(std::numeric_limits<double>::is_iec559, "Ormelin needs IEEE 754 doubles");

namespace Extended {

#if ORMELIN_SOFTWARE_EXTENDED
using Ext = SoftExtended;

// The value as a double, rounded once.
[[gnu::always_inline]] inline double Rounded(const Ext& v) { return v.ToDouble(); }
inline bool IsNaN(const Ext& v) { return v.IsNaN(); }
inline Ext Magnitude(Ext v) {
    v.Negative = false;
    return v;
}
inline Ext UncheckedRoot(const Ext& v) { return Sqrt(v); }
// The nearest 64-bit integer, halves to even; false where the value is not finite or too large.
[[gnu::always_inline]] inline bool NearestInt64(const Ext& v, std::int64_t& nearest) {
    return v.ToNearestInt64(nearest);
}

// The extended value nearest to pi.
inline constexpr Ext Pi = Ext::FromParts(false, 0xc90fdaa22168c235, -62);

// A finite, non-zero value taken apart, and put together again (every value has bit 63 set here).
inline ExtendedParts PartsOf(const Ext& v) { return {v.Negative, v.Significand, v.Exponent}; }
inline Ext FromParts(const ExtendedParts& p) { return Ext::FromParts(p.Negative, p.Significand, p.Exponent); }
#else
// Widening a stored double to `Ext` makes the expression it starts extended.
using Ext = long double;

[[gnu::always_inline]] inline double Rounded(long double v) { return static_cast<double>(v); }
inline bool IsNaN(long double v) { return std::isnan(v); }
inline long double Magnitude(long double v) { return fabsl(v); }
inline long double UncheckedRoot(long double v) { return sqrtl(v); }
// The processor's own integer store rounds in its default mode, to nearest with halves to even, and
// gives the 64-bit "integer indefinite" (far outside the 32-bit range) for anything not finite or too
// large.
[[gnu::always_inline]] inline bool NearestInt64(long double v, std::int64_t& nearest) {
    long long stored;
    asm("fistpll %0" : "=m"(stored) : "t"(v) : "st");
    nearest = stored;
    return true;
}

inline constexpr Ext Pi = 0xc.90fdaa22168c235p-2L;

// A finite, normal value taken apart, and put together again: the unit's 80 bits are the significand
// with its leading bit, then the sign and the exponent biased by 16383.
inline ExtendedParts PartsOf(long double v) {
    std::uint64_t significand;
    std::uint16_t top;
    std::memcpy(&significand, &v, 8);
    std::memcpy(&top, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
    return {top >> 15 != 0, significand, static_cast<std::int32_t>(top & 0x7FFF) - 16383 - 63};
}
inline long double FromParts(const ExtendedParts& p) {
    long double v = 0;
    const auto top = static_cast<std::uint16_t>((p.Negative ? 0x8000 : 0) | (p.Exponent + 16383 + 63));
    std::memcpy(&v, &p.Significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &top, 2);
    return v;
}
#endif

// The extended value nearest to 1/180.
inline constexpr Ext InvOf180 = Ext(1) / Ext(180);

[[noreturn]] inline void RaiseStoreFault(double stored) {
    Raise(std::isnan(stored) ? Msg::InvalidOperation : Msg::Overflow);
}

// A value rounded to a double, checked as it is stored: infinite (beyond the double range) is
// "Floating point overflow", not a number is invalid.
[[gnu::always_inline]] inline double CheckStored(double stored) {
    // Infinite or NaN is an exponent of all ones. Tested on the bits, so that the check of every point
    // leaves the floating-point units to the arithmetic.
    if ((std::bit_cast<std::uint64_t>(stored) << 1) >= (std::uint64_t{0x7FF} << 53)) [[unlikely]]
        RaiseStoreFault(stored);
    return stored;
}

// Rounds to the nearest double, as a value is rounded where it is stored.
[[gnu::always_inline]] inline double Store(const Ext& v) { return CheckStored(Rounded(v)); }

// n / d: a non-zero over zero is "Floating point division by zero", zero over zero is invalid.
inline Ext Divide(const Ext& n, const Ext& d) {
    if (d == Ext(0)) [[unlikely]]
        Raise(n == Ext(0) || IsNaN(n) ? Msg::InvalidOperation : Msg::DivisionByZero);
    return n / d;
}

inline Ext SquareRoot(const Ext& v) {
    if (v < Ext(0)) [[unlikely]]
        Raise(Msg::InvalidOperation);
    return UncheckedRoot(v);
}

// Sine and cosine give 0 for an argument of magnitude 2^63 or more, the processor's limit. Otherwise
// they are the extended values nearest to the true sine and cosine, the same on every processor.
inline constexpr Ext TrigLimit = Ext(std::int64_t{1} << 62) * Ext(2);

Ext Sine(const Ext& x);
Ext Cosine(const Ext& x);

// Nearest signed 32-bit integer, halves to even, applied to the extended value itself. Not finite or
// beyond the 32-bit range is "Invalid floating point operation"; 2147483647.5 already is, as its even
// neighbour is 2147483648, while -2147483648.5 still lands on -2147483648.
[[gnu::always_inline]] inline std::int32_t RoundToInt32(const Ext& v) {
    std::int64_t nearest;
    if (!NearestInt64(v, nearest) || nearest < INT32_MIN || nearest > INT32_MAX) [[unlikely]]
        Raise(Msg::InvalidOperation);
    return static_cast<std::int32_t>(nearest);
}

// The nearest 32-bit integer, halves to even, or INT32_MIN where there is none (not finite or beyond
// the 32-bit range), as the processor's 32-bit integer store gives it. For a test that raises nothing.
[[gnu::always_inline]] inline std::int32_t NearestOrIndefinite(const Ext& v) {
#if ORMELIN_SOFTWARE_EXTENDED
    std::int64_t nearest;
    if (!NearestInt64(v, nearest) || nearest < INT32_MIN || nearest > INT32_MAX) return INT32_MIN;
    return static_cast<std::int32_t>(nearest);
#else
    std::int32_t stored;
    asm("fistpl %0" : "=m"(stored) : "t"(v) : "st");
    return stored;
#endif
}

// The per-point expressions end here: the unit evaluates them operator by operator; the software
// format decides them whole where it can.
using PointExpression::Widened;
#if ORMELIN_SOFTWARE_EXTENDED
[[gnu::always_inline]] inline double Rounded(PointExpression::Sum3 v) { return SoftExpression::Rounded(v); }
[[gnu::always_inline]] inline std::int32_t NearestOrIndefinite(PointExpression::ProductPlus v) {
    std::int32_t nearest;
    if (SoftExpression::DecidedInt32(v, nearest)) [[likely]]
        return nearest;
    return NearestOrIndefinite(SoftExpression::InFull(v));
}
[[gnu::always_inline]] inline std::int32_t RoundToInt32(PointExpression::ProductPlus v) {
    std::int32_t nearest;
    if (SoftExpression::DecidedInt32(v, nearest)) [[likely]]
        return nearest;
    return RoundToInt32(SoftExpression::InFull(v));
}
[[gnu::always_inline]] inline std::int32_t NearestOrIndefinite(PointExpression::ValueMinusProduct v) {
    return NearestOrIndefinite(v.AsProductPlus());
}
[[gnu::always_inline]] inline std::int32_t RoundToInt32(PointExpression::ValueMinusProduct v) {
    return RoundToInt32(v.AsProductPlus());
}
#else
[[gnu::always_inline]] inline long double ValueOf(PointExpression::Product p) { return Ext(p.Factor) * Ext(p.By); }
[[gnu::always_inline]] inline long double ValueOf(PointExpression::Sum3 v) {
    return (ValueOf(v.AB.A) + ValueOf(v.AB.B)) + ValueOf(v.C);
}
[[gnu::always_inline]] inline long double ValueOf(PointExpression::ProductPlus v) {
    return ValueOf(v.P) + Ext(v.Offset);
}
[[gnu::always_inline]] inline long double ValueOf(PointExpression::ValueMinusProduct v) {
    return Ext(v.Value) - ValueOf(v.P);
}
[[gnu::always_inline]] inline double Rounded(PointExpression::Sum3 v) { return Rounded(ValueOf(v)); }
[[gnu::always_inline]] inline std::int32_t NearestOrIndefinite(PointExpression::ProductPlus v) {
    return NearestOrIndefinite(ValueOf(v));
}
[[gnu::always_inline]] inline std::int32_t RoundToInt32(PointExpression::ProductPlus v) {
    return RoundToInt32(ValueOf(v));
}
[[gnu::always_inline]] inline std::int32_t NearestOrIndefinite(PointExpression::ValueMinusProduct v) {
    return NearestOrIndefinite(ValueOf(v));
}
[[gnu::always_inline]] inline std::int32_t RoundToInt32(PointExpression::ValueMinusProduct v) {
    return RoundToInt32(ValueOf(v));
}
#endif

}  // namespace Extended
