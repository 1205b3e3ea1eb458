// The engine's sine and cosine against MPFR (64 bits, to nearest), the oracle: a table of exact
// cases, a million arguments per function over the whole range with the families that random
// arguments miss, the same with the first precision forced low so that every later round and every
// error bound is put to work, the two extended formats giving one digest, and the bound on how close
// an argument comes to a multiple of pi/2 recomputed from continued fractions.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <gmp.h>
#include <mpfr.h>

#include "Extended.h"
#include "SineCosine.h"
#include "TestSupport.h"
#include "TrigArguments.h"

using Extended::Ext;
using SineCosine::Function;

namespace {

std::string Show(const ExtendedParts& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%s0x%016" PRIx64 " * 2^%d", p.Negative ? "-" : "", p.Significand, p.Exponent);
    return text;
}

// MPFR's correctly rounded result at the extended precision, taken apart.
class Oracle {
public:
    Oracle() {
        mpfr_inits2(64, Argument, Result, static_cast<mpfr_ptr>(nullptr));
        mpz_init(Significand);
    }
    ~Oracle() {
        mpfr_clears(Argument, Result, static_cast<mpfr_ptr>(nullptr));
        mpz_clear(Significand);
    }
    Oracle(const Oracle&) = delete;
    Oracle& operator=(const Oracle&) = delete;

    ExtendedParts operator()(Function f, const ExtendedParts& x) {
        mpz_import(Significand, 1, 1, sizeof x.Significand, 0, 0, &x.Significand);
        mpfr_set_z_2exp(Argument, Significand, x.Exponent, MPFR_RNDN);  // exact: 64 bits
        if (x.Negative) mpfr_neg(Argument, Argument, MPFR_RNDN);
        (f == Function::Sine ? mpfr_sin : mpfr_cos)(Result, Argument, MPFR_RNDN);
        const mpfr_exp_t exponent = mpfr_get_z_2exp(Significand, Result);  // |significand| in [2^63, 2^64)
        const bool negative = mpz_sgn(Significand) < 0;
        mpz_abs(Significand, Significand);
        std::uint64_t significand = 0;
        mpz_export(&significand, nullptr, 1, sizeof significand, 0, 0, Significand);
        return {negative, significand, static_cast<std::int32_t>(exponent)};
    }

private:
    mpfr_t Argument, Result;
    mpz_t Significand;
};

// Exact cases, the expected values MPFR's. Below 2^-32 the sine is its argument and the cosine 1; from
// 2^63 on both are 0.
TEST(SineCosine, ExactCasesFromTinyToTwoToTheSixtyThree) {
    constexpr long double Infinity = std::numeric_limits<long double>::infinity();
    const struct {
        long double x, sine, cosine;
    } exact[] = {
        {0.0L, 0.0L, 1.0L},
        {0x1p-16445L, 0x1p-16445L, 1.0L},                            // the smallest denormal
        {0xf.fffffffffffffffp-36L, 0xf.fffffffffffffffp-36L, 1.0L},  // just below 2^-32
        {0x8p-35L, 0x8p-35L, 0x8p-3L},
        {-0x8p-35L, -0x8p-35L, 0x8p-3L},
        {0x8.000000000000001p-35L, 0x8.000000000000001p-35L, 0xf.fffffffffffffffp-4L},
        {-0x8.000000000000001p-35L, -0x8.000000000000001p-35L, 0xf.fffffffffffffffp-4L},
        {0xcp-34L, 0xb.fffffffffffffffp-34L, 0xf.ffffffffffffffcp-4L},  // 3 * 2^-32
        {0.5L, 0xf.57743a2582f7f44p-5L, 0xe.0a94032dbea7ceep-4L},
        {1.0L, 0xd.76aa47848677021p-4L, 0x8.a51407da8345c92p-4L},
        {0x1.0c152382d7365p-1L, 0xf.ffffffffffff8d5p-5L, 0xd.db3d742c26555afp-4L},    // the double nearest pi/6
        {0xc.90fdaa22168c235p-4L, 0xb.504f333f9de6485p-4L, 0xb.504f333f9de6484p-4L},  // pi/4
        {0xc.90fdaa22168c234p-3L, 0x8p-3L, 0xc.4c6628b80dc1cd1p-67L},                 // pi/2 and its neighbours
        {0xc.90fdaa22168c235p-3L, 0x8p-3L, -0xe.ce675d1fc8f8cbbp-69L},
        {0xc.90fdaa22168c236p-3L, 0x8p-3L, -0x9.d9cceba3f91f197p-66L},
        {0xf.b3ab09a4ba1d149p+45L, -0x8p-3L, -0xd.de293c6704a0ec2p-72L},  // nearest to a multiple of pi/2
        {0xf.fffffffffffffffp+58L, -0x8.14e3e1ec68cb28ep-4L, -0xd.cf18c8c4d3bfee7p-4L},  // 2^62 and its neighbours
        {0x8p+59L, -0xb.3f2b9aaf80a3946p-4L, -0xb.6158fc106383e05p-4L},
        {0x8.000000000000001p+59L, -0xf.537162ceea4ddddp-4L, -0x9.30b5e4d26d69cep-5L},
        {0xf.fffffffffffffffp+59L, 0xd.f327e112abeef8fp-4L, 0xf.ac035ec484929c2p-5L},  // 2^63 - ulp
        {-0xf.fffffffffffffffp+59L, -0xd.f327e112abeef8fp-4L, 0xf.ac035ec484929c2p-5L},
        {0xf.ffffffffffffffep+59L, 0x8.7c40d5054d10b26p-4L, 0xd.908a28580310b71p-4L},  // 2^63 - 1
        {0x8p+60L, 0.0L, 0.0L},                                                        // 2^63 and beyond
        {-0x8p+60L, 0.0L, 0.0L},
        {0x8.000000000000001p+60L, 0.0L, 0.0L},
        {1e21L, 0.0L, 0.0L},
        {-1e300L, 0.0L, 0.0L},
        {0x1p16383L, 0.0L, 0.0L},
        {Infinity, 0.0L, 0.0L},
        {-Infinity, 0.0L, 0.0L},
    };
    for (const auto& [x, sine, cosine] : exact) {
        SCOPED_TRACE(static_cast<double>(x));
        const Ext s = Extended::Sine(ExtOf(x)), c = Extended::Cosine(ExtOf(x));
        EXPECT_TRUE(ExtOf(sine) == s && std::signbit(static_cast<double>(Extended::Rounded(s))) == std::signbit(sine));
        EXPECT_TRUE(ExtOf(cosine) == c);
    }
    EXPECT_TRUE(std::signbit(Extended::Rounded(Extended::Sine(ExtOf(-0.0L)))));
    EXPECT_TRUE(Extended::IsNaN(Extended::Sine(ExtOf(std::numeric_limits<long double>::quiet_NaN()))));
    EXPECT_TRUE(Extended::IsNaN(Extended::Cosine(ExtOf(std::numeric_limits<long double>::quiet_NaN()))));
    EXPECT_THROW(SineCosine::Nearest(Function::Sine, {false, std::uint64_t{1} << 63, 0}), std::domain_error);
}

// All of the many arguments are this many (fewer under an emulator, where ORMELIN_TRIG_ARGUMENTS says so),
// in slices that run side by side.
std::uint64_t ArgumentCount() {
    const char* size = std::getenv("ORMELIN_TRIG_ARGUMENTS");
    return size != nullptr ? std::strtoull(size, nullptr, 10) : 1'000'000;
}
constexpr int Slices = 8;

// A first precision just above the 64 bits of the result: most arguments are decided there or one
// round later, by bounds that must hold to the unit.
constexpr int LowBits = 72;

class ManyArguments : public ::testing::TestWithParam<int> {};

TEST_P(ManyArguments, EveryArgumentAgreesWithMpfrFromTheUsualAndFromALowFirstPrecision) {
    Oracle oracle;
    const std::uint64_t size = ArgumentCount(), from = size * GetParam() / Slices,
                        to = size * (GetParam() + 1) / Slices;
    long wrong = 0, secondRounds = 0, lowSecondRounds = 0, lowThirdRounds = 0;
    for (std::uint64_t i = from; i < to; ++i) {
        const ExtendedParts x = TrigArguments::Argument(i);
        for (const Function f : {Function::Sine, Function::Cosine}) {
            const ExtendedParts expected = oracle(f, x);
            const SineCosine::Result usual = SineCosine::Nearest(f, x), low = SineCosine::Nearest(f, x, LowBits);
            secondRounds += usual.Rounds > 1;
            lowSecondRounds += low.Rounds > 1;
            lowThirdRounds += low.Rounds > 2;
            if (usual.Value == expected && low.Value == expected) continue;
            if (++wrong <= 5)
                ADD_FAILURE() << (f == Function::Sine ? "sin " : "cos ") << Show(x) << " (argument " << i << "): MPFR "
                              << Show(expected) << ", usual " << Show(usual.Value) << ", from " << LowBits << " bits "
                              << Show(low.Value);
        }
    }
    EXPECT_EQ(wrong, 0);
    std::printf("arguments %" PRIu64 " to %" PRIu64
                ", sine and cosine: %ld needed a second round; from %d bits, "
                "%ld a second and %ld a third\n",
                from, to, secondRounds, LowBits, lowSecondRounds, lowThirdRounds);
    RecordProperty("SecondRounds", static_cast<int>(secondRounds));
    RecordProperty("LowSecondRounds", static_cast<int>(lowSecondRounds));
    EXPECT_GT(lowSecondRounds, 0);  // or the low start exercised nothing
}

INSTANTIATE_TEST_SUITE_P(Slices, ManyArguments, ::testing::Range(0, Slices));

// For x = m 2^(lead - 63) in one binade, |x - n pi/2| = (pi/2) |m g - n| with g = 2^(lead - 63) 2/pi.
// Among all m below the denominator q_(K+1) of the next convergent of g, |m g - n| is smallest at the
// convergent p_K / q_K (the best approximations are the convergents), so the last convergent with a
// denominator below 2^64 bounds the whole binade from below: the reduction's smallest |r|.
TEST(SineCosine, NoArgumentComesCloserToAMultipleOfHalfPiThanTwoToTheMinus68Point2) {
    constexpr mpfr_prec_t Precision = 1024;  // 2/pi, 64 binades and 2 x 64 bits of quotients well within
    mpfr_t twoOverPi, g, y, distance, smallest;
    mpfr_inits2(Precision, twoOverPi, g, y, distance, smallest, static_cast<mpfr_ptr>(nullptr));
    mpz_t a, p, q, p1, q1, p2, q2, limit, worstQ, worstP;
    for (mpz_ptr z : {a, p, q, p1, q1, p2, q2, limit, worstQ, worstP}) mpz_init(z);
    mpz_ui_pow_ui(limit, 2, 64);
    mpfr_const_pi(twoOverPi, MPFR_RNDN);
    mpfr_ui_div(twoOverPi, 2, twoOverPi, MPFR_RNDN);
    mpfr_set_inf(smallest, 1);
    int worstLead = 0;
    for (int lead = -1; lead <= 62; ++lead) {  // below 1/2 the reduction leaves x itself
        mpfr_mul_2si(g, twoOverPi, lead - 63, MPFR_RNDN);
        mpfr_set(y, g, MPFR_RNDN);
        mpz_set_ui(p1, 1);
        mpz_set_ui(q1, 0);
        mpz_set_ui(p2, 0);
        mpz_set_ui(q2, 1);
        for (;;) {
            mpfr_get_z(a, y, MPFR_RNDD);
            mpz_mul(p, a, p1);
            mpz_add(p, p, p2);
            mpz_mul(q, a, q1);
            mpz_add(q, q, q2);
            if (mpz_cmp(q, limit) >= 0) break;
            mpz_swap(p2, p1);
            mpz_swap(p1, p);
            mpz_swap(q2, q1);
            mpz_swap(q1, q);
            mpfr_sub_z(y, y, a, MPFR_RNDN);
            mpfr_ui_div(y, 1, y, MPFR_RNDN);
        }
        mpfr_mul_z(distance, g, q1, MPFR_RNDN);  // q1, p1: the last convergent below 2^64
        mpfr_sub_z(distance, distance, p1, MPFR_RNDN);
        mpfr_abs(distance, distance, MPFR_RNDN);
        mpfr_div(distance, distance, twoOverPi, MPFR_RNDN);  // times pi/2
        if (mpfr_cmp(distance, smallest) < 0) {
            mpfr_set(smallest, distance, MPFR_RNDN);
            mpz_set(worstQ, q1);
            mpz_set(worstP, p1);
            worstLead = lead;
        }
    }
    const double log2Smallest = std::log2(mpfr_get_d(smallest, MPFR_RNDN));
    EXPECT_NEAR(log2Smallest, -68.2, 0.05);
    // Reached by an extended number: x = 0xfb3ab09a4ba1d149 * 2^-15, n = 351706309551275.
    EXPECT_EQ(worstLead - 63, -15);
    char digits[64];
    EXPECT_EQ(std::string(mpz_get_str(digits, 16, worstQ)), "fb3ab09a4ba1d149");
    EXPECT_EQ(std::string(mpz_get_str(digits, 10, worstP)), "351706309551275");
    std::printf("closest approach to a multiple of pi/2: 2^%.3f\n", log2Smallest);
    mpfr_clears(twoOverPi, g, y, distance, smallest, static_cast<mpfr_ptr>(nullptr));
    for (mpz_ptr z : {a, p, q, p1, q1, p2, q2, limit, worstQ, worstP}) mpz_clear(z);
}

}  // namespace
