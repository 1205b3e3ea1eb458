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
    case Kind::Infinite: return x.Negative ? -std::numeric_limits<long double>::infinity()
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
           (soft.Type != Kind::Finite || (soft.Significand == expected.Significand && soft.Exponent == expected.Exponent));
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
        case 0: significand &= ~std::uint64_t{0} << 11; break;  // a double's 53 bits
        case 1: significand &= ~std::uint64_t{0} << (63 - Random() % 10); break;  // a few bits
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
        case 0: return static_cast<int>(Random() % 140) - 70;           // ordinary sizes
        case 1: return static_cast<int>(Random() % 120) + 960;          // the top of the double range
        case 2: return -static_cast<int>(Random() % 140) - 1000;        // the bottom of it, its denormals
        case 3: return static_cast<int>(Random() % 40) + 16344;         // the top of the extended range
        case 4: return -static_cast<int>(Random() % 140) - 16320;       // the extended denormals
        default: return static_cast<int>(Random() % 32760) - 16380;     // anywhere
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
        {"+", [](const SoftExtended& a, const SoftExtended& b) { return a + b; }, [](long double a, long double b) { return a + b; }},
        {"-", [](const SoftExtended& a, const SoftExtended& b) { return a - b; }, [](long double a, long double b) { return a - b; }},
        {"*", [](const SoftExtended& a, const SoftExtended& b) { return a * b; }, [](long double a, long double b) { return a * b; }},
        {"/", [](const SoftExtended& a, const SoftExtended& b) { return a / b; }, [](long double a, long double b) { return a / b; }},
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
                first += "\n  " + Show(a) + " " + operation.Name + " " + Show(b) + ": unit " + Show(unit) + ", software " +
                         Show(ToUnit(soft));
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
        if (representable ? soft != unit : unit != std::numeric_limits<long long>::min()) differ("integer " + Show(whole));
    }
    EXPECT_EQ(differences, 0) << first;
}

// Ties of every kind round to even; the exact cases the table names.
TEST(SoftExtended, TiesAndLimitsRoundAsTheUnitDoes) {
    const long double cases[][2] = {
        {1.0L, 0x1p-64L},                   // a half unit above 1: to even, 1
        {1.0L, 0x1.8p-63L},                 // one and a half units: up
        {0x1.fffffffffffffffep0L, 0x1p-64L},  // a carry into the next power of two
        {std::numeric_limits<long double>::max(), 0x1p16319L},  // a half unit above the largest: infinity
        {0x1p-16382L, -0x1p-16445L},        // from the smallest normal into the denormals
        {0x1p-16444L, -0x1p-16445L},        // between the two smallest denormals
        {-0x1p-16445L, 0x1p-16445L},        // exact cancellation: +0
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

}  // namespace

#endif
