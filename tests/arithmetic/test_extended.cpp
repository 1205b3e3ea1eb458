// The arithmetic layer, in whichever extended format the build has: rounding where a value is
// stored, the three faults and the conversion of a pixel position to a 32-bit integer (the sine and
// cosine: test_trigonometry). Values are written as long double literals of at most 64 significant bits, taken into the
// extended format exactly.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Extended.h"
#include "TestSupport.h"

using namespace Extended;

namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// The neighbour towards zero in the extended format (a long double may be wider).
long double Below(long double v) { return v - std::copysign(ldexpl(1.0L, ilogbl(v) - 63), v); }

TEST(Store, RoundsToNearestDoubleAndRefusesValuesBeyondTheDoubleRange) {
    // DBL_MAX and 2^1024 have the midpoint DBL_MAX + half a unit; halves go to the even one, 2^1024.
    const long double midpoint = 0x1.fffffffffffff8p1023L;
    const long double belowMidpoint = Below(midpoint);
    EXPECT_EQ(DBL_MAX, Store(ExtOf(belowMidpoint)));
    EXPECT_EQ(-DBL_MAX, Store(ExtOf(-belowMidpoint)));
    EXPECT_EQ(DBL_MAX, Store(ExtOf(DBL_MAX)));

    for (const long double beyond :
         {midpoint, -midpoint, 0x1p1024L, -0x1p1024L, 1e309L, -1e309L, 0x1p16383L, -0x1p16383L}) {
        SCOPED_TRACE(static_cast<double>(beyond));
        EXPECT_EQ(Msg::Overflow, FaultOf([&] { Store(ExtOf(beyond)); }));
    }
}

TEST(Store, PassesUnderflowAndDenormalsSilently) {
    struct Case {
        long double value;
        double stored;
    };
    const Case cases[] = {
        {0x1p-1022L, 0x1p-1022},       // smallest normal
        {0x1p-1074L, 0x1p-1074},       // smallest denormal
        {-0x1.8p-1074L, -0x1p-1073},   // a half between denormals goes to the even one
        {0x1.8p-1075L, 0x1p-1074},     // more than half of the smallest denormal
        {0x1p-1075L, 0.0},             // exactly half of it goes to the even one, zero
        {0x1p-16000L, 0.0},            // far below the double range
        {1.0L + 0x1p-60L, 1.0},        // inexact
        {0x1.00000000000008p0L, 1.0},  // a half between doubles goes to the even one
        {0x1.00000000000018p0L, 0x1.0000000000002p0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.value));
        double stored = -1;
        EXPECT_EQ("", FaultOf([&] { stored = Store(ExtOf(c.value)); }));
        EXPECT_EQ(c.stored, stored);
        EXPECT_EQ(std::signbit(c.value), std::signbit(stored));
    }
}

TEST(Divide, NonZeroOverZeroIsDivisionByZeroAndZeroOverZeroIsInvalid) {
    for (const long double zero : {0.0L, -0.0L}) {
        EXPECT_EQ(Msg::DivisionByZero, FaultOf([&] { Divide(ExtOf(1.0L), ExtOf(zero)); }));
        EXPECT_EQ(Msg::DivisionByZero, FaultOf([&] { Divide(ExtOf(-0x1p-16445L), ExtOf(zero)); }));
        EXPECT_EQ(Msg::InvalidOperation, FaultOf([&] { Divide(ExtOf(0.0L), ExtOf(zero)); }));
        EXPECT_EQ(Msg::InvalidOperation, FaultOf([&] { Divide(ExtOf(-0.0L), ExtOf(zero)); }));
    }
    // The quotient stays extended: 1/3 keeps 64 bits.
    EXPECT_EQ(ExtOf(0xa.aaaaaaaaaaaaaabp-5L), Divide(ExtOf(1.0L), ExtOf(3.0L)));
    // Beyond the double range is no fault until it is stored.
    EXPECT_EQ(ExtOf(0x1p1100L), Divide(ExtOf(0x1p100L), ExtOf(0x1p-1000L)));
    EXPECT_EQ(ExtOf(0.0L), Divide(ExtOf(0.0L), ExtOf(5.0L)));
}

TEST(SquareRoot, OfANegativeNumberIsInvalid) {
    for (const long double negative : {-1.0L, -0x1p-16445L, -1e4000L, -Infinity}) {
        SCOPED_TRACE(static_cast<double>(negative));
        EXPECT_EQ(Msg::InvalidOperation, FaultOf([&] { SquareRoot(ExtOf(negative)); }));
    }
    EXPECT_EQ(ExtOf(3.0L), SquareRoot(ExtOf(9.0L)));
    EXPECT_EQ(ExtOf(0.0L), SquareRoot(ExtOf(-0.0L)));
    // The root of an extended value beyond the double range is in range again.
    EXPECT_EQ(ExtOf(0x1p600L), SquareRoot(ExtOf(0x1p1200L)));
}

TEST(RoundToInt32, GoesToTheNearestIntegerWithHalvesToEvenWithinThe32BitRange) {
    struct Case {
        long double value;
        std::int32_t rounded;
    };
    const Case cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {-3.5L, -4},
        {2.4999999999L, 2},
        {2.5000000001L, 3},
        {-0.0L, 0},
        {0x1p-16445L, 0},
        {2147483647.4L, 2147483647},
        {Below(2147483647.5L), 2147483647},
        {2147483646.5L, 2147483646},
        {-2147483647.5L, -2147483648},
        {-2147483648.5L, -2147483648},
        // Rounds the extended value itself: stored first, this would be 0.5, giving 0.
        {0.5L + 0x1p-60L, 1},
        {2.5L - 0x1p-61L, 2},
        {3.5L - 0x1p-61L, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.value));
        std::int32_t rounded = -7;
        EXPECT_EQ("", FaultOf([&] { rounded = RoundToInt32(ExtOf(c.value)); }));
        EXPECT_EQ(c.rounded, rounded);
        EXPECT_EQ(c.rounded, NearestOrIndefinite(ExtOf(c.value)));
    }
    EXPECT_EQ(0.5, static_cast<double>(0.5L + 0x1p-60L));
}

TEST(RoundToInt32, IsInvalidForValuesThatAreNotFiniteOrRoundOutsideThe32BitRange) {
    // The decimal -2147483648.5000000001 rounds to -2147483648.5 itself in extended precision, so
    // the value just below is taken as the neighbour.
    const long double cases[] = {2147483647.5L,
                                 2147483648.0L,
                                 -2147483648.5L - 0x1p-32L,
                                 -2147483649.0L,
                                 1e10L,
                                 -1e10L,
                                 0x1p63L,
                                 Infinity,
                                 -Infinity,
                                 NaN,
                                 -NaN};
    for (const long double value : cases) {
        SCOPED_TRACE(static_cast<double>(value));
        EXPECT_EQ(Msg::InvalidOperation, FaultOf([&] { RoundToInt32(ExtOf(value)); }));
        // The unchecked form gives the processor's "integer indefinite" instead, which no raster contains.
        EXPECT_EQ(INT32_MIN, NearestOrIndefinite(ExtOf(value)));
    }
}

}  // namespace
