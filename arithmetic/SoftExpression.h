#pragma once
// The per-point expressions (PointExpression.h) in the software extended format. Where an expression
// becomes an extended value it is evaluated operator by operator, every product and sum rounded to
// 64 bits as the unit rounds it. Where it ends in a double or an integer, the result is first decided
// in hardware doubles with an error bound (SoftBounded.h, whose argument is docs/SOFTWARE-BOUNDS.md),
// and evaluated in full only when the bound cannot decide it.

#include <cstdint>

#include "PointExpression.h"
#include "SoftBounded.h"
#include "SoftExtended.h"

namespace SoftExpression {

using namespace PointExpression;

// The extended value of each shape, operator by operator.
[[gnu::always_inline]] constexpr SoftExtended ValueOf(Product p) { return SoftExtended(p.Factor) * SoftExtended(p.By); }
[[gnu::always_inline]] constexpr SoftExtended ValueOf(Sum2 s) { return ValueOf(s.A) + ValueOf(s.B); }
[[gnu::always_inline]] constexpr SoftExtended ValueOf(Sum3 s) { return ValueOf(s.AB) + ValueOf(s.C); }
[[gnu::always_inline]] constexpr SoftExtended ValueOf(ProductPlus v) { return ValueOf(v.P) + SoftExtended(v.Offset); }

[[gnu::noinline]] inline double RoundedInFull(Sum3 v) { return ValueOf(v).ToDouble(); }
[[gnu::noinline]] inline SoftExtended InFull(ProductPlus v) { return ValueOf(v); }

// The sum rounded to a double, as the unit stores it.
[[gnu::always_inline]] inline double Rounded(Sum3 v) {
    const double m0 = v.AB.A.Factor, c0 = v.AB.A.By, m1 = v.AB.B.Factor, c1 = v.AB.B.By, m2 = v.C.Factor, c2 = v.C.By;
    double rounded;
    if (SoftBounded::IsSmallWhole(c0) && SoftBounded::IsSmallWhole(c1) && SoftBounded::IsSmallWhole(c2) &&
        SoftBounded::SumOfProducts(m0, c0, m1, c1, m2, c2, rounded)) [[likely]]
        return rounded;
    return RoundedInFull(v);
}

// The nearest 32-bit integer, halves to even, when the bound decides it.
[[gnu::always_inline]] inline bool DecidedInt32(ProductPlus v, std::int32_t& nearest) {
    return SoftBounded::NearestOfProductPlus(v.P.Factor, v.P.By, v.Offset, nearest);
}

}  // namespace SoftExpression
