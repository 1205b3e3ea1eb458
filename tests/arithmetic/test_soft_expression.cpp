// The per-point expressions of the software format against the x87 unit: the projection's sum of
// three products rounded to a double, and the mapping's product plus offset rounded to an integer,
// bit for bit, on the operands the drawing gives and on ones built to land on or beside every tie
// (at the 53-bit rounding, at the 64-bit ones before it, at the integer's half), where the answer
// decided in doubles must either be the unit's or be left to the full evaluation.
#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "SoftExpression.h"

namespace {

using PointExpression::Widened;

std::string Hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

double UnitSum(double m0, double c0, double m1, double c1, double m2, double c2) {
    return static_cast<double>((static_cast<long double>(m0) * c0 + static_cast<long double>(m1) * c1) +
                               static_cast<long double>(m2) * c2);
}

// The unit's 32-bit integer store: the nearest, halves to even, or INT32_MIN where there is none.
std::int32_t UnitNearest(long double v) {
    std::int32_t stored;
    asm("fistpl %0" : "=m"(stored) : "t"(v) : "st");
    return stored;
}

std::int32_t SoftNearest(const SoftExtended& v) {
    std::int64_t nearest;
    if (!v.ToNearestInt64(nearest) || nearest < INT32_MIN || nearest > INT32_MAX) return INT32_MIN;
    return static_cast<std::int32_t>(nearest);
}

// The ulp of a finite non-zero double.
double Unit(double d) { return std::ldexp(1.0, std::ilogb(d) - 52); }

// Counts of what took which path, so that a test shows it reached both.
struct Paths {
    int Decided = 0, InFull = 0;
};

// Checks one sum both ways: Rounded (decided or in full) against the unit's double.
std::string CheckSum(double m0, double c0, double m1, double c1, double m2, double c2, Paths& paths) {
    const auto sum = (Widened(m0) * c0 + Widened(m1) * c1) + Widened(m2) * c2;
    double decided;
    const bool isDecided = SoftBounded::IsSmallWhole(c0) && SoftBounded::IsSmallWhole(c1) &&
                           SoftBounded::IsSmallWhole(c2) && SoftBounded::SumOfProducts(m0, c0, m1, c1, m2, c2, decided);
    ++(isDecided ? paths.Decided : paths.InFull);
    const double soft = SoftExpression::Rounded(sum), unit = UnitSum(m0, c0, m1, c1, m2, c2);
    const bool same =
        std::isnan(unit) ? std::isnan(soft) : std::bit_cast<std::uint64_t>(soft) == std::bit_cast<std::uint64_t>(unit);
    if (same) return "";
    return "\n  (" + Hex(m0) + "*" + Hex(c0) + " + " + Hex(m1) + "*" + Hex(c1) + ") + " + Hex(m2) + "*" + Hex(c2) +
           ": " + Hex(soft) + (isDecided ? " decided" : " in full") + ", unit " + Hex(unit);
}

// The drawing's own operands: matrix entries of every size and sign, zeros among them, times
// whole coordinates; and sums built to land on a 53-bit tie, one 64-bit unit beside it, or a
// little further, in any order of the terms.
TEST(SoftExpression, SumsOfThreeProductsRoundAsTheUnit) {
    std::mt19937_64 random(1086);
    auto entry = [&]() {
        if (random() % 10 == 0) return random() % 2 ? 0.0 : -0.0;
        const double v = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 40) - 73);
        return random() % 2 ? -v : v;
    };
    auto whole = [&]() { return static_cast<double>(static_cast<int>(random() % 4095) - 2047); };
    Paths paths;
    std::string first;
    int differences = 0;
    auto check = [&](double m0, double c0, double m1, double c1, double m2, double c2) {
        const std::string text = CheckSum(m0, c0, m1, c1, m2, c2, paths);
        if (!text.empty() && ++differences <= 5) first += text;
    };
    for (int i = 0; i < 300000; ++i) {
        const double c[3] = {static_cast<double>(random() % 255), static_cast<double>(random() % 255), whole()};
        check(entry(), c[0], entry(), c[1], entry(), c[2]);
    }
    // D + s * ulp(D) / 2 + delta, as three exact products; delta of 2^-k |D| around the 64-bit
    // units of the sums, and of a few units of D's last bit.
    for (int i = 0; i < 200000; ++i) {
        double d = std::ldexp(static_cast<double>(random() >> 11 | std::uint64_t{1} << 52),
                              static_cast<int>(random() % 20) - 52);
        if (random() % 8 == 0) d = std::ldexp(1.0, static_cast<int>(random() % 20) - 10);  // a power of two
        if (random() % 2) d = -d;
        // Toward zero from a power of two the tie is a quarter unit away.
        const double side = static_cast<double>(static_cast<int>(random() % 3) - 1);
        const bool quarter = std::fabs(d) == std::ldexp(1.0, std::ilogb(d)) && side * d < 0;
        const double half = Unit(d) / (quarter ? 4 : 2) * side;
        const int k = static_cast<int>(random() % 16) + 56;
        double delta = random() % 5 == 0
                           ? 0.0
                           : std::ldexp(std::fabs(d), -k) * static_cast<double>(static_cast<int>(random() % 7) - 3);
        if (random() % 7 == 0) delta = Unit(d) * static_cast<double>(static_cast<int>(random() % 5) - 2);
        double term[3] = {d, half, delta};
        for (int swap = static_cast<int>(random() % 3); swap > 0; --swap)
            std::swap(term[random() % 3], term[random() % 3]);
        double m[3], cs[3];
        for (int t = 0; t < 3; ++t) {
            const int scale = static_cast<int>(random() % 11);  // c = +-2^scale keeps m exact
            cs[t] = std::ldexp(random() % 2 ? -1.0 : 1.0, scale);
            m[t] = term[t] / cs[t];
        }
        check(m[0], cs[0], m[1], cs[1], m[2], cs[2]);
    }
    // Found by an adversarial search against weakened tests: the first lies 2^-63 below a
    // 53-bit tie that both 64-bit sums round onto, the second a quarter unit below a power of two.
    check(0x1.fffffffffffffp-1, 1, 0x1.7ffp-52, 1, 0x1.ffcp-54, 1);
    check(0x1.00730fb9f36dbp+669, -6, 0x1p+725, -1, 0x1.648c8f0d6598ep+661, 1843);
    // The special operands, which only the full evaluation takes.
    const double specials[] = {std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::denorm_min(),
                               0x1p1023,
                               0x1p-1022,
                               0.5,
                               2048,
                               -2048,
                               0.0,
                               -0.0};
    for (double a : specials)
        for (double b : specials) {
            check(a, 3, 0.25, 7, 1.5, b);
            check(b, 1, a, 2047, -0x1p-60, 1);
        }
    EXPECT_EQ(differences, 0) << first;
    EXPECT_GT(paths.Decided, 300000);  // both paths taken, many times
    EXPECT_GT(paths.InFull, 10000);
}

std::string CheckMapping(const PointExpression::ProductPlus& form, long double unitValue, Paths& paths) {
    std::int32_t decided;
    const std::int32_t unit = UnitNearest(unitValue), full = SoftNearest(SoftExpression::ValueOf(form));
    const bool isDecided = SoftExpression::DecidedInt32(form, decided);
    ++(isDecided ? paths.Decided : paths.InFull);
    if (full == unit && (!isDecided || decided == unit)) return "";
    return "\n  " + Hex(form.P.Factor) + "*" + Hex(form.P.By) + " + " + Hex(form.Offset) + ": " +
           (isDecided ? std::to_string(decided) + " decided, " : "") + std::to_string(full) + " in full, unit " +
           std::to_string(unit);
}

// The mapping's two forms, s*x + o and o - s*y, at the drawing's scales and at any, with x made to
// put the value on an integer's half, or a unit of x beside it.
TEST(SoftExpression, ProductPlusOffsetRoundsToTheUnitsInteger) {
    std::mt19937_64 random(16383);
    auto uniform = [&](double low, double high) {
        return low + (high - low) * static_cast<double>(random() >> 11) * 0x1p-53;
    };
    Paths paths;
    std::string first;
    int differences = 0;
    auto check = [&](double s, double x, double o) {
        const std::string plus = CheckMapping(Widened(s) * x + o, static_cast<long double>(s) * x + o, paths);
        const std::string minus =
            CheckMapping((Widened(o) - Widened(s) * x).AsProductPlus(), o - static_cast<long double>(s) * x, paths);
        if (!(plus + minus).empty() && ++differences <= 5) first += plus + minus;
    };
    for (int i = 0; i < 200000; ++i) {
        const double s = i % 2 ? 500.0 / 550.0 : uniform(0.01, 100), o = uniform(-1000, 1000);
        const double k = std::floor(uniform(-3000, 3000)) + 0.5;
        double x = static_cast<double>((k - o) / static_cast<long double>(s));  // s*x + o near k
        for (int step = static_cast<int>(random() % 5) - 2; step != 0; step += step > 0 ? -1 : 1)
            x = std::nextafter(x, step > 0 ? HUGE_VAL : -HUGE_VAL);
        check(s, random() % 4 ? x : uniform(-600, 600), o);
    }
    // Exact halves, ties to even, and values beside the 32-bit limits and beyond them.
    const double cases[][3] = {{1, 2.5, 0},
                               {1, 3.5, 0},
                               {0.5, 5, 0},
                               {1, -2.5, 0},
                               {2, 0x1p29, -0.5},
                               {1, 2147483647, 0.5},
                               {1, 2147483647, 0.49999999999999994},
                               {1, -2147483648.0, -0.5},
                               {1, 0x1p30, 0},
                               {4, 0x1p30, 0},
                               {1, HUGE_VAL, 0},
                               {1, NAN, 0},
                               {0x1p-1074, 0x1p-1074, 0.5},
                               {1e300, 1e300, 0},
                               {0, 7, -0.0}};
    for (const auto& c : cases) check(c[0], c[1], c[2]);
    check(-0x1.fffffffffffffp+25, -0x1.000dbe2479e8bp-9, 0x1.db861757ff463p-7);  // 131100, by 2^-53 of the terms
    EXPECT_EQ(differences, 0) << first;
    EXPECT_GT(paths.Decided, 200000);
    EXPECT_GT(paths.InFull, 20000);
}

}  // namespace

#endif
