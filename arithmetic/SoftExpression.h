#pragma once
// The per-point formulas in the software extended format. A stored double taken as an extended value
// (`Widened`) stays the double until an operation needs its extended form, and the expressions built
// from such values stay whole until their value is taken: a widened double times a double is kept
// as its two factors, a sum of two or three such products as its terms, a product plus or minus a
// value as both. Where an expression becomes an extended value it is evaluated operator by
// operator, every product and sum rounded to 64 bits as the unit rounds it. Where it ends in a
// double or an integer (Rounded, NearestOrIndefinite, RoundToInt32), the result is first decided in
// hardware doubles with an error bound (SoftBounded.h), and evaluated in full only when the bound
// cannot decide it.

#include <cstdint>

#include "SoftBounded.h"
#include "SoftExtended.h"

namespace SoftExpression {

// A double as an extended value: exact.
struct Widened {
    double Value;

    constexpr Widened(double v) : Value(v) {}  // NOLINT(google-explicit-constructor): widening, as the unit loads
    [[gnu::always_inline]] constexpr operator SoftExtended() const { return Value; }  // NOLINT(google-explicit-constructor)
};

// Factor * By.
struct Product {
    double Factor, By;

    // Alone, the product rounded once.
    [[gnu::always_inline]] constexpr operator SoftExtended() const {  // NOLINT(google-explicit-constructor): the value where it is taken
        return SoftExtended(Factor) * SoftExtended(By);
    }
};

struct Sum2 {
    Product A, B;

    [[gnu::always_inline]] constexpr operator SoftExtended() const {  // NOLINT(google-explicit-constructor)
        return SoftExtended(A) + SoftExtended(B);
    }
};

// (a + b) + c: the first sum rounded to 64 bits, then the whole.
struct Sum3 {
    Sum2 AB;
    Product C;

    [[gnu::always_inline]] constexpr operator SoftExtended() const {  // NOLINT(google-explicit-constructor)
        return SoftExtended(AB) + SoftExtended(C);
    }
    // The value rounded to a double, as the unit stores it.
    [[gnu::always_inline]] double Rounded() const {
        const double m0 = AB.A.Factor, c0 = AB.A.By, m1 = AB.B.Factor, c1 = AB.B.By, m2 = C.Factor, c2 = C.By;
        double rounded;
        if (SoftBounded::IsSmallWhole(c0) && SoftBounded::IsSmallWhole(c1) && SoftBounded::IsSmallWhole(c2) &&
            SoftBounded::SumOfProducts(m0, c0, m1, c1, m2, c2, rounded)) [[likely]]
            return rounded;
        return RoundedInFull(*this);
    }
    [[gnu::noinline]] static double RoundedInFull(Sum3 v) { return SoftExtended(v).ToDouble(); }
};

// P + Offset; v - p is kept as v + (-a) * b, the same value with the same roundings.
struct ProductPlus {
    Product P;
    double Offset;

    [[gnu::always_inline]] constexpr operator SoftExtended() const {  // NOLINT(google-explicit-constructor)
        return SoftExtended(P) + SoftExtended(Offset);
    }
    // The nearest 32-bit integer, halves to even, when the bound decides it.
    [[gnu::always_inline]] bool DecidedInt32(std::int32_t& nearest) const {
        return SoftBounded::NearestOfProductPlus(P.Factor, P.By, Offset, nearest);
    }
    [[gnu::noinline]] static SoftExtended InFull(ProductPlus v) { return v; }
};

[[gnu::always_inline]] constexpr Product operator*(Widened a, double b) { return {a.Value, b}; }
[[gnu::always_inline]] constexpr Sum2 operator+(Product a, Product b) { return {a, b}; }
[[gnu::always_inline]] constexpr Sum3 operator+(Sum2 ab, Product c) { return {ab, c}; }
[[gnu::always_inline]] constexpr ProductPlus operator+(Product p, double v) { return {p, v}; }
[[gnu::always_inline]] constexpr ProductPlus operator-(Widened v, Product p) { return {{-p.Factor, p.By}, v.Value}; }

}  // namespace SoftExpression
