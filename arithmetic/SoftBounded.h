#pragma once
// The per-point results decided in hardware doubles with a bound on their distance from the value the
// unit computes: when every value within the bound rounds to the same double, or the same integer,
// that is the unit's result, double rounding and all; otherwise the expression is evaluated in full.
// The argument is docs/SOFTWARE-BOUNDS.md, whose claims are cited where they bound the code.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

// Claim 1: every double operation below is rounded once, to nearest, subnormals kept.
static_assert(FLT_EVAL_METHOD == 0, "the bounds hold for doubles evaluated as doubles");

namespace SoftBounded {

// Claim 3: a whole number below 2^11 in magnitude, so that a double's 53 bits times it are exact in
// 64, as the unit takes the product, and the high 42 and the low 11 bits times it each exact in a
// double. The magnitude first: the conversion then stays in range, and a NaN fails.
[[gnu::always_inline]] inline bool IsSmallWhole(double c) {
    return std::fabs(c) < 2048.0 && static_cast<double>(static_cast<std::int32_t>(c)) == c;
}

[[gnu::always_inline]] inline std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Claim 2: the factor without its low 11 bits; m - High(m) is exact.
[[gnu::always_inline]] inline double High(double m) { return std::bit_cast<double>(Bits(m) & ~std::uint64_t{0x7FF}); }

// Claim 5: s + e = a + b exactly.
[[gnu::always_inline]] inline double TwoSum(double a, double b, double& e) {
    const double s = a + b, bb = s - a;
    e = (a - (s - bb)) + (b - bb);
    return s;
}

// round53(round64(round64(m0 c0 + m1 c1) + m2 c2)) for whole c below 2^11 (the caller tests them),
// when the bound decides it (claim 11); claim 12 lists what it leaves to the full evaluation.
[[gnu::always_inline]] inline bool SumOfProducts(double m0, double c0, double m1, double c1, double m2, double c2,
                                                 double& rounded) {
    // Claim 3: the six products are exact, and the unit's three. Claim 4: anything not finite makes
    // d so, and fails below.
    const double h0 = High(m0) * c0, h1 = High(m1) * c1, h2 = High(m2) * c2;
    const double l0 = (m0 - High(m0)) * c0, l1 = (m1 - High(m1)) * c1, l2 = (m2 - High(m2)) * c2;
    double e1, e2;
    // Claim 5: s2 + e1 + e2 + l0 + l1 + l2 is the exact sum.
    const double s1 = TwoSum(h0, h1, e1);
    const double s2 = TwoSum(s1, h2, e2);
    // Claim 6: A = s2 + lo lies within 2^-90 sum|h| of it; claim 7: the unit's value within 2^-63 (1 +
    // 2^-26) sum|h| of A.
    const double lo = (e1 + e2) + ((l0 + l1) + l2);
    // Claim 9: D + r = A exactly whenever the test can pass.
    const double d = s2 + lo;
    const double r = lo - (d - s2);
    // Claim 8: four times claim 7's bound, less 2^-52 for its own roundings, where D is decided.
    const double bound = ((std::fabs(h0) + std::fabs(h1)) + std::fabs(h2)) * 0x1p-61;
    const std::uint64_t bits = Bits(d);
    const auto field = static_cast<std::uint32_t>(bits >> 52 & 0x7FF);
    // Half a unit in the last place of D, a double.
    const double half = std::bit_cast<double>(static_cast<std::uint64_t>(field - 53) << 52);
    // Claim 8: |D| >= 2^-959 and finite; claim 11: not a power of two; claim 10: the rounded test
    // passes only where the exact one does (NaN fails); then D is the unit's double (claim 11).
    const bool decided = field - 64 < 0x7FF - 64 && (bits << 12) != 0 && std::fabs(r) + bound < half;
    if (decided) rounded = d;
    return decided;
}

// The nearest integer to round64(round64(s x) + o), when the bound decides it (claim 16); claim 17
// lists what it leaves to the full evaluation.
[[gnu::always_inline]] inline bool NearestOfProductPlus(double s, double x, double o, std::int32_t& nearest) {
    // Claim 14: v within 2^-51.8 (|p| + |o|) + 2^-1074 of s x + o.
    const double p = s * x, v = p + o;
    // Claim 13: finite, and far inside the 32-bit range; NaN and infinities fail.
    if (!(std::fabs(v) < 0x1p30)) return false;
    const double t = (v + 0x1.8p52) - 0x1.8p52;  // claim 13: v's nearest integer, halves to even
    // Claims 15 and 16: more than v's error and the unit's together.
    const double bound = (std::fabs(p) + std::fabs(o)) * 0x1p-48;
    // Claim 16: every value within the bound rounds to t.
    if (!(std::fabs(v - t) + bound < 0.5)) return false;
    nearest = static_cast<std::int32_t>(t);
    return true;
}

}  // namespace SoftBounded
