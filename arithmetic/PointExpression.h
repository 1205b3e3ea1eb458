#pragma once
// The per-point formulas as expressions of a fixed shape, in both builds of the arithmetic. A stored
// double taken into such a formula is `Widened(v)`; `Widened * double` is a Product, two products
// added a Sum2, a third one added a Sum3, a product plus a double a ProductPlus, a widened double
// minus a product a ValueMinusProduct. Only these shapes exist, so a formula regrouped into any other fails to
// compile in both builds, not in one.
//
// An expression is only its operands: its value is taken where the formula ends, by Rounded (to a
// double), NearestOrIndefinite or RoundToInt32 (to an integer) in Extended.h. There the x87 unit
// evaluates it operator by operator, every product and sum rounded to 64 bits; the software format
// gives the same result, decided in hardware doubles where its error bound can (SoftExpression.h).

namespace PointExpression {

// A stored double as an extended value: exact.
struct Widened {
    double Value;

    constexpr explicit Widened(double v) : Value(v) {}
};

// Factor * By.
struct Product {
    double Factor, By;
};

// A + B.
struct Sum2 {
    Product A, B;
};

// (a + b) + c: the first sum rounded to 64 bits, then the whole.
struct Sum3 {
    Sum2 AB;
    Product C;
};

// P + Offset.
struct ProductPlus {
    Product P;
    double Offset;
};

// Value - P. The same as Value + (-a) * b, with the same roundings and the same sign of a zero result,
// which is how the software format decides it; the unit subtracts.
struct ValueMinusProduct {
    double Value;
    Product P;

    [[gnu::always_inline]] constexpr ProductPlus AsProductPlus() const { return {{-P.Factor, P.By}, Value}; }
};

[[gnu::always_inline]] constexpr Product operator*(Widened a, double b) { return {a.Value, b}; }
[[gnu::always_inline]] constexpr Sum2 operator+(Product a, Product b) { return {a, b}; }
[[gnu::always_inline]] constexpr Sum3 operator+(Sum2 ab, Product c) { return {ab, c}; }
[[gnu::always_inline]] constexpr ProductPlus operator+(Product p, double v) { return {p, v}; }
[[gnu::always_inline]] constexpr ValueMinusProduct operator-(Widened v, Product p) { return {v.Value, p}; }

}  // namespace PointExpression
