// The software extended format against the x87 unit, bit for bit, operation by operation, over a
// large deterministic set of operands: ties, results near the double and the extended limits,
// subnormal results, zeros of both signs, infinities, NaN, huge and tiny exponents. Only an x86
// processor has the unit to compare with.
#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SoftExtended.h"

namespace {

using Kind = SoftExtended::Kind;

// The x87 format's fields: 64-bit significand with explicit leading bit, 15-bit biased exponent, sign.
SoftExtended FromUnit(long double v) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v, 10);
    std::uint64_t significand;
    std::memcpy(&significand, bytes, 8);
    const int field = (bytes[8] | bytes[9] << 8) & 0x7FFF;
    const bool negative = bytes[9] >> 7;
    if (field == 0x7FFF) return SoftExtended::Special(significand << 1 ? Kind::NaN : Kind::Infinite, negative);
    if (significand == 0) return SoftExtended::Special(Kind::Zero, negative);
    const int shift = std::countl_zero(significand);  // a denormal has no leading bit
    return SoftExtended::FromParts(negative, significand << shift, (field ? field : 1) - 16383 - 63 - shift);
}

long double ToUnit(const SoftExtended& x) {
    switch (x.Type) {
    case Kind::Zero: return x.Negative ? -0.0L : 0.0L;
    case Kind::Infinite:
        return x.Negative ? -std::numeric_limits<long double>::infinity()
                          : std::numeric_limits<long double>::infinity();
    case Kind::NaN: return std::numeric_limits<long double>::quiet_NaN();
    case Kind::Finite: break;
    }
    const long double magnitude = ldexpl(static_cast<long double>(x.Significand), x.Exponent);  // exact
    return x.Negative ? -magnitude : magnitude;
}

// The same value, or both NaN (which NaN the unit chooses is never read).
bool Same(const SoftExtended& soft, long double unit) {
    const SoftExtended expected = FromUnit(unit);
    if (expected.Type == Kind::NaN) return soft.Type == Kind::NaN;
    return soft.Type == expected.Type && soft.Negative == expected.Negative &&
           (soft.Type != Kind::Finite ||
            (soft.Significand == expected.Significand && soft.Exponent == expected.Exponent));
}

std::string Show(long double v) {
    std::ostringstream text;
    text << std::hexfloat << v;
    return text.str();
}

// Operands: random significands, many with few bits (as the drawing's doubles and whole numbers
// have), so that exact results and ties are frequent; exponents in the ranges where rounding,
// gradual underflow and overflow happen; and the special values.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : Random(seed) {}

    long double Next() {
        const std::uint64_t choice = Random() % 100;
        if (choice < 4) return Special();
        std::uint64_t significand = Random() | std::uint64_t{1} << 63;
        switch (Random() % 4) {
        case 0: significand &= ~std::uint64_t{0} << 11; break;                                    // a double's 53 bits
        case 1: significand &= ~std::uint64_t{0} << (63 - Random() % 10); break;                  // a few bits
        case 2: significand = std::uint64_t{1} << 63 | (Random() % 2 ? 0 : Random() % 4); break;  // near a power of 2
        default: break;
        }
        const long double magnitude = ldexpl(static_cast<long double>(significand), Exponent() - 63);
        return Random() % 2 ? -magnitude : magnitude;
    }

    // A second operand near the first in size, so that sums cancel and round at every distance.
    long double Near(long double first) {
        if (!std::isfinite(first) || first == 0) return Next();
        const long double other = Next();
        if (!std::isfinite(other) || other == 0) return other;
        int e;
        frexpl(first, &e);
        const long double scaled = ldexpl(frexpl(other, &e), ilogbl(first) + 1 - static_cast<int>(Random() % 70));
        return Random() % 2 ? scaled : -scaled;
    }

private:
    int Exponent() {
        switch (Random() % 6) {
        case 0: return static_cast<int>(Random() % 140) - 70;        // ordinary sizes
        case 1: return static_cast<int>(Random() % 120) + 960;       // the top of the double range
        case 2: return -static_cast<int>(Random() % 140) - 1000;     // the bottom of it, its denormals
        case 3: return static_cast<int>(Random() % 40) + 16344;      // the top of the extended range
        case 4: return -static_cast<int>(Random() % 140) - 16320;    // the extended denormals
        default: return static_cast<int>(Random() % 32760) - 16380;  // anywhere
        }
    }

    long double Special() {
        constexpr long double values[] = {0.0L,
                                          -0.0L,
                                          std::numeric_limits<long double>::infinity(),
                                          -std::numeric_limits<long double>::infinity(),
                                          std::numeric_limits<long double>::quiet_NaN(),
                                          std::numeric_limits<long double>::denorm_min(),
                                          -std::numeric_limits<long double>::max(),
                                          std::numeric_limits<long double>::min(),
                                          1.0L,
                                          -1.0L};
        return values[Random() % std::size(values)];
    }

    std::mt19937_64 Random;
};

constexpr int Pairs = 400000;

// Each arithmetic operation over the same pairs; the first few differences are shown.
TEST(SoftExtended, ArithmeticEqualsTheUnitBitForBit) {
    struct Operation {
        const char* Name;
        SoftExtended (*Soft)(const SoftExtended&, const SoftExtended&);
        long double (*Unit)(long double, long double);
    };
    const Operation operations[] = {
        {"+", [](const SoftExtended& a, const SoftExtended& b) { return a + b; },
         [](long double a, long double b) { return a + b; }},
        {"-", [](const SoftExtended& a, const SoftExtended& b) { return a - b; },
         [](long double a, long double b) { return a - b; }},
        {"*", [](const SoftExtended& a, const SoftExtended& b) { return a * b; },
         [](long double a, long double b) { return a * b; }},
        {"/", [](const SoftExtended& a, const SoftExtended& b) { return a / b; },
         [](long double a, long double b) { return a / b; }},
    };
    for (const Operation& operation : operations) {
        Operands operands(20261216);
        int differences = 0;
        std::string first;
        for (int i = 0; i < Pairs; ++i) {
            const long double a = operands.Next();
            const long double b = i % 2 ? operands.Near(a) : operands.Next();
            const SoftExtended soft = operation.Soft(FromUnit(a), FromUnit(b));
            const long double unit = operation.Unit(a, b);
            if (Same(soft, unit)) continue;
            if (++differences <= 5)
                first += "\n  " + Show(a) + " " + operation.Name + " " + Show(b) + ": unit " + Show(unit) +
                         ", software " + Show(ToUnit(soft));
        }
        EXPECT_EQ(differences, 0) << operation.Name << first;
    }
}

// The square root, the comparisons, the store to a double and the integer store.
TEST(SoftExtended, RootComparisonsAndStoresEqualTheUnit) {
    Operands operands(16445);
    int differences = 0;
    std::string first;
    auto differ = [&](const std::string& what) {
        if (++differences <= 5) first += "\n  " + what;
    };
    for (int i = 0; i < Pairs; ++i) {
        const long double a = operands.Next();
        const long double b = i % 2 ? operands.Near(a) : operands.Next();
        const SoftExtended x = FromUnit(a), y = FromUnit(b);
        if (!Same(Sqrt(x), sqrtl(a))) differ("sqrt " + Show(a));
        if ((x < y) != (a < b) || (x <= y) != (a <= b) || (x > y) != (a > b) || (x >= y) != (a >= b) ||
            (x == y) != (a == b))
            differ("compare " + Show(a) + ", " + Show(b));
        // The store: scaled into the double range's edges, where it rounds to denormals or overflows.
        const int size = std::isfinite(a) && a != 0 ? ilogbl(a) : 0;
        const long double edge = ldexpl(a, -size + (i % 3 == 0 ? 1023 : i % 3 == 1 ? -1030 : 0));
        for (const long double v : {a, std::isfinite(edge) ? edge : a}) {
            const double unit = static_cast<double>(v), soft = FromUnit(v).ToDouble();
            const bool same = std::isnan(unit) ? std::isnan(soft) : std::memcmp(&unit, &soft, sizeof unit) == 0;
            if (!same) differ("store " + Show(v));
            // And back: every double, denormals, zeros and specials among them, widens exactly.
            if (!Same(SoftExtended(unit), static_cast<long double>(unit))) differ("widen " + Show(unit));
        }
        // The integer store: scaled to whole numbers and halves around the 32- and 64-bit limits.
        const long double whole = ldexpl(a, -size + static_cast<int>(i % 66) - 1);
        std::int64_t soft = 0;
        long long unit;
        asm("fistpll %0" : "=m"(unit) : "t"(whole) : "st");
        const bool representable = FromUnit(whole).ToNearestInt64(soft);
        if (representable ? soft != unit : unit != std::numeric_limits<long long>::min())
            differ("integer " + Show(whole));
    }
    EXPECT_EQ(differences, 0) << first;
}

// Ties of every kind round to even; the exact cases the table names.
TEST(SoftExtended, TiesAndLimitsRoundAsTheUnitDoes) {
    const long double cases[][2] = {
        {1.0L, 0x1p-64L},                                       // a half unit above 1: to even, 1
        {1.0L, 0x1.8p-63L},                                     // one and a half units: up
        {0x1.fffffffffffffffep0L, 0x1p-64L},                    // a carry into the next power of two
        {std::numeric_limits<long double>::max(), 0x1p16319L},  // a half unit above the largest: infinity
        {0x1p-16382L, -0x1p-16445L},                            // from the smallest normal into the denormals
        {0x1p-16444L, -0x1p-16445L},                            // between the two smallest denormals
        {-0x1p-16445L, 0x1p-16445L},                            // exact cancellation: +0
    };
    for (const auto& [a, b] : cases) {
        EXPECT_TRUE(Same(FromUnit(a) + FromUnit(b), a + b)) << Show(a) << " + " << Show(b);
        EXPECT_TRUE(Same(FromUnit(a) * FromUnit(b), a * b)) << Show(a) << " * " << Show(b);
        EXPECT_TRUE(Same(FromUnit(a) / FromUnit(b), a / b)) << Show(a) << " / " << Show(b);
    }
    EXPECT_TRUE(Same(SoftExtended(0x1p-1074), 0x1p-1074L));  // the smallest double widens exactly
    EXPECT_TRUE(Same(SoftExtended(-0.0), -0.0L));
    EXPECT_TRUE(Same(SoftExtended(300), 300.0L));
}

// The doubles of the formulas' products: whole numbers as the points' coordinates are, doubles of
// every size (products beyond the double range and below it among them), few-bit ones that make
// ties, and the special values.
class Doubles {
public:
    explicit Doubles(std::uint64_t seed) : Random(seed) {}

    double Next() {
        constexpr double specials[] = {0.0,
                                       -0.0,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::denorm_min(),
                                       -0x1.8p-1070,
                                       std::numeric_limits<double>::min(),
                                       std::numeric_limits<double>::max(),
                                       1.0};
        const std::uint64_t choice = Random() % 100;
        if (choice < 6) return specials[Random() % std::size(specials)];
        if (choice < 40) return static_cast<double>(Random() % 300);
        std::uint64_t significand = Random() >> 11 | std::uint64_t{1} << 52;
        if (choice < 60) significand &= ~std::uint64_t{0} << (52 - Random() % 12);
        int exponent = static_cast<int>(Random() % 120) - 60;
        if (choice >= 90)
            exponent = Random() % 2 ? 900 + static_cast<int>(Random() % 123) : -1030 - static_cast<int>(Random() % 40);
        const double v = std::ldexp(static_cast<double>(significand), exponent - 52);
        return Random() % 2 ? -v : v;
    }
    std::uint64_t operator()() { return Random(); }

private:
    std::mt19937_64 Random;
};

// The double, the 64-bit integer and the extended value, all three as the unit gives them.
std::string Compare(const SoftExtended& soft, long double unit) {
    std::string differences;
    if (!Same(soft, unit)) differences += " value " + Show(ToUnit(soft)) + " for " + Show(unit);
    const double u = static_cast<double>(unit), s = soft.ToDouble();
    if (std::isnan(u) ? !std::isnan(s) : std::memcmp(&u, &s, sizeof u) != 0) differences += " double";
    long long nearest;
    asm("fistpll %0" : "=m"(nearest) : "t"(unit) : "st");
    std::int64_t softNearest = 0;
    if (soft.ToNearestInt64(softNearest) ? softNearest != nearest : nearest != std::numeric_limits<long long>::min())
        differences += " integer";
    return differences;
}

// The formulas' forms, against the unit's operator by operator.
std::string Differences(const long double (&a)[3], const double (&b)[3], double offset) {
    const SoftExtended x[3] = {FromUnit(a[0]), FromUnit(a[1]), FromUnit(a[2])};
    std::string differences;
    const std::string sum3 =
        Compare((x[0] * b[0] + x[1] * b[1]) + x[2] * b[2], (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]);
    if (!sum3.empty()) differences += " (a0*b0 + a1*b1) + a2*b2:" + sum3;
    const std::string sum2 = Compare(SoftExtended(x[0] * b[0] + x[1] * b[1]), a[0] * b[0] + a[1] * b[1]);
    if (!sum2.empty()) differences += " a0*b0 + a1*b1:" + sum2;
    const std::string plus = Compare(x[0] * b[0] + offset, a[0] * b[0] + offset);
    if (!plus.empty()) differences += " a0*b0 + offset:" + plus;
    const std::string minus = Compare(x[1] - x[2] * b[2], a[1] - a[2] * b[2]);
    if (!minus.empty()) differences += " a1 - a2*b2:" + minus;
    const std::string product = Compare(SoftExtended(x[2] * b[1]), a[2] * b[1]);
    if (!product.empty()) differences += " a2*b1:" + product;
    return differences.empty()
               ? ""
               : "\n  a " + Show(a[0]) + " " + Show(a[1]) + " " + Show(a[2]) + ", b " + Show(b[0]) + " " + Show(b[1]) +
                     " " + Show(b[2]) + ", offset " + Show(offset) + ":" + differences;
}

// Random operands: the a of doubles, as the formulas widen them, or of any extended value; every
// third sum made to cancel, exactly or nearly, against its last product.
TEST(SoftExtended, WholeExpressionsEqualTheUnitBitForBit) {
    Doubles doubles(255255);
    Operands extended(1086);
    int differences = 0;
    std::string first;
    for (int i = 0; i < Pairs; ++i) {
        long double a[3];
        double b[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = doubles() % 4 == 0 ? extended.Next() : doubles.Next();
            b[k] = doubles.Next();
        }
        if (i % 3 == 0) {
            const long double partial = a[0] * b[0] + a[1] * b[1];
            b[2] = static_cast<double>(doubles() % 255 + 1);
            const long double exact = -partial / b[2];
            a[2] = i % 2 ? exact : static_cast<long double>(static_cast<double>(exact));
        }
        const std::string text = Differences(a, b, doubles.Next());
        if (!text.empty() && ++differences <= 5) first += text;
    }
    EXPECT_EQ(differences, 0) << first;
}

// Exact operands whose sums land on ties of the 64-bit rounding, of the 53-bit one after it (the
// double rounding the unit does), cancel exactly or leave the double range; each with the double
// the unit stores.
TEST(SoftExtended, WholeExpressionsRoundTiesAndLimitsAsTheUnit) {
    struct Case {
        long double A[3];
        double B[3];
        double Rounded;  // of (a0*b0 + a1*b1) + a2*b2
    };
    const Case cases[] = {
        {{1.0L, 0x1p-32L, 0}, {1, 0x1p-32, 7}, 1.0},               // 1 + 2^-64: a 64-bit tie, to even
        {{1.0L, 0x1.8p-32L, 0}, {1, 0x1p-31, 7}, 1.0},             // 1 + 3*2^-64: up at 64 bits, down at 53
        {{1.0L, 0x1p-27L, 0x1p-32L}, {1, 0x1p-26, 0x1p-32}, 1.0},  // 1 + 2^-53 + 2^-64: two ties, 1 not 1 + 2^-52
        {{1.0L, 0x1p-27L, 0x1p-31L},
         {1, 0x1p-26, 0x1p-32},
         0x1.0000000000001p0},  // 1 + 2^-53 + 2^-63: above the 53-bit tie
        {{0x1.0000000000001p0L, 0x1p-27L, 0},
         {1, 0x1p-26, 0},
         0x1.0000000000002p0},                                                     // an odd double + half: up to even
        {{0x1.fffffffffffffp0L, 0x1p-27L, 0x1p-40L}, {1, 0x1p-26, 0x1p-24}, 2.0},  // 2 - 2^-53 + 2^-64: to 2
        {{3, -0x1.8p-1L, 0}, {100, 400, -0.0}, 0.0},                               // 300 - 300 + -0: +0
        {{-0.0L, 0.0L, 0.0L}, {-1, -1, -1}, 0.0},                                  // +0 + -0 + -0: +0
        {{-0.0L, -0.0L, 0.0L}, {1, 1, -1}, -0.0},                                  // -0 + -0 + -0: -0
        {{0x1p1000L, 0x1p1000L, -0x1p1000L}, {0x1p100, 0x1p100, 0x1p100}, HUGE_VAL},  // beyond the double range
        {{0x1p1000L, 0x1p1000L, -0x1.fffffffffffffffep1000L}, {0x1p100, 0x1p100, 0x1p100}, HUGE_VAL},  // 2^1038 left
        {{0x1p-1000L, 0x1p-60L, 0}, {0x1p-70, -0x1p-1011, 0}, 0x1p-1071},   // a denormal, 2^-1070 - 2^-1071
        {{0x1p-1000L, 0x1.8p-60L, 0}, {0x1p-75, 0x1p-1015, 0}, 0x1p-1074},  // 2^-1074 + 2^-1076: down to the least
        {{0x1p16000L, 1, 0}, {0x1p1000, 1, 0}, HUGE_VAL},                   // beyond the extended range: infinite
        {{0x1p-16000L, 1, 0}, {0x1p-1000, 0, 0}, 0.0},                      // below it: zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Differences(c.A, c.B, 0.5), "");
        const SoftExtended x[3] = {FromUnit(c.A[0]), FromUnit(c.A[1]), FromUnit(c.A[2])};
        const double soft = ((x[0] * c.B[0] + x[1] * c.B[1]) + x[2] * c.B[2]).ToDouble();
        EXPECT_EQ(std::bit_cast<std::uint64_t>(soft), std::bit_cast<std::uint64_t>(c.Rounded))
            << Show(c.A[0]) << " " << Show(c.A[1]) << " " << Show(c.A[2]) << ": " << soft;
    }
}

}  // namespace

#endif
