#pragma once
// The per-point results decided in hardware doubles (IEEE 754, round to nearest, no contraction,
// subnormals kept: the environment every program starts with, which Ormelin never changes) with a
// bound on their distance from the value the unit computes: when every value within the bound
// rounds to the same double, or the same integer, that is the unit's result, double rounding and
// all; otherwise the expression is evaluated in full. Near-ties, powers of two and zeros take the
// long way: fewer than one point in a hundred.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

static_assert(FLT_EVAL_METHOD == 0, "the bounds hold for doubles evaluated as doubles");

namespace SoftBounded {

// A whole number below 2^11 in magnitude: a double's 53 bits times it are exact in 64, as the unit
// takes the product, and the high 42 and the low 11 bits times it are each exact in a double.
[[gnu::always_inline]] inline bool IsSmallWhole(double c) {
    return std::fabs(c) < 2048.0 && static_cast<double>(static_cast<std::int32_t>(c)) == c;
}

[[gnu::always_inline]] inline std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// The factor without its low 11 bits.
[[gnu::always_inline]] inline double High(double m) { return std::bit_cast<double>(Bits(m) & ~std::uint64_t{0x7FF}); }

// s + e = a + b exactly.
[[gnu::always_inline]] inline double TwoSum(double a, double b, double& e) {
    const double s = a + b, bb = s - a;
    e = (a - (s - bb)) + (b - bb);
    return s;
}

// round53(round64(round64(m0 c0 + m1 c1) + m2 c2)) for whole c below 2^11, when the bound decides it.
//
// The six products of the split factors are exact, and so is their sum s2 + e1 + e2 + l0 + l1 + l2
// with s2 and the e from exact two-sums; A = s2 + lo is that sum within 2^-90 of sum|h|. The unit's
// products are exact and its two sums are each rounded within 2^-64 of sum|p|, so its value lies
// within 2^-63 (1 + 2^-40) sum|h| of A; the bound, 2^-61 sum|h|, is four times that, and covers the
// at most 2^-52 by which its own computation falls short. (A subnormal factor of under 12 bits has
// no high part, so its term escapes sum|h|; but it is below 2^-1011, and a decided D is at least
// 2^-959, whose bound is at least 2^-1021.) D is A rounded to a double and r = A - D, exactly when
// |lo| <= |s2|; when not, the sum has cancelled so far that the bound exceeds half a unit of D and
// decides nothing. D is the unit's double when |r| and the bound together stay short of half a unit
// of D: every value within the bound rounds to D. Rounding is monotone and the half unit is a
// double, so the test on the rounded sum passes only when the exact one would. D a power of two,
// whose unit below is half the one above, is left to the full evaluation, as are results near either
// end of the range and zeros, which take their sign from their terms.
[[gnu::always_inline]] inline bool SumOfProducts(double m0, double c0, double m1, double c1, double m2, double c2,
                                                 double& rounded) {
    const double h0 = High(m0) * c0, h1 = High(m1) * c1, h2 = High(m2) * c2;
    const double l0 = (m0 - High(m0)) * c0, l1 = (m1 - High(m1)) * c1, l2 = (m2 - High(m2)) * c2;
    double e1, e2;
    const double s1 = TwoSum(h0, h1, e1);
    const double s2 = TwoSum(s1, h2, e2);
    const double lo = (e1 + e2) + ((l0 + l1) + l2);
    const double d = s2 + lo;
    const double r = lo - (d - s2);
    const double bound = ((std::fabs(h0) + std::fabs(h1)) + std::fabs(h2)) * 0x1p-61;
    const std::uint64_t bits = Bits(d);
    const auto field = static_cast<std::uint32_t>(bits >> 52 & 0x7FF);
    const double half = std::bit_cast<double>(static_cast<std::uint64_t>(field - 53) << 52);
    const bool decided = field - 64 < 0x7FF - 64 && (bits << 12) != 0 && std::fabs(r) + bound < half;  // NaN fails
    if (decided) rounded = d;
    return decided;
}

// The nearest integer to round64(round64(s x) + o), when the bound decides it. The unit's value is
// within 2^-61.9 (|p| + |o|) of s x + o, and v within 2^-51.8 of it (below the normal doubles, within
// 2^-1073 more, far less than the margin a passing test leaves); the bound is more than both
// together. When v's distance from its nearest integer t and the bound stay short of one half, every
// value within the bound rounds to t.
[[gnu::always_inline]] inline bool NearestOfProductPlus(double s, double x, double o, std::int32_t& nearest) {
    const double p = s * x, v = p + o;
    if (!(std::fabs(v) < 0x1p30)) return false;  // NaN and infinities too
    const double t = (v + 0x1.8p52) - 0x1.8p52;    // v's nearest integer, below 2^51
    const double bound = (std::fabs(p) + std::fabs(o)) * 0x1p-48;
    if (!(std::fabs(v - t) + bound < 0.5)) return false;
    nearest = static_cast<std::int32_t>(t);
    return true;
}

}  // namespace SoftBounded
