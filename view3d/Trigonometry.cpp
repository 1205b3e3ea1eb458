// Sine and cosine, correctly rounded to the extended format, so that every processor and both builds
// of the arithmetic draw the same picture. They run a few times per drawing, so their cost is of no
// account.
#include <cinttypes>
#include <cstdint>
// MPFR declares its functions of 64-bit integers only when asked to.
#define MPFR_USE_INTMAX_T 1
#include <mpfr.h>

#include "Extended.h"

namespace Extended {
namespace {

// An MPFR number of exactly the extended precision, freed at the end of its scope.
class Number {
public:
    Number() { mpfr_init2(Value, 64); }
    ~Number() { mpfr_clear(Value); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    mpfr_t Value;
};

// Both conversions are exact: the two formats have the same precision, and MPFR's exponent range
// holds the extended one.
#if ORMELIN_SOFTWARE_EXTENDED
void Set(Number& n, const Ext& x) {
    switch (x.Type) {
    case Ext::Kind::Zero: mpfr_set_zero(n.Value, x.Negative ? -1 : 1); return;
    case Ext::Kind::Infinite: mpfr_set_inf(n.Value, x.Negative ? -1 : 1); return;
    case Ext::Kind::NaN: mpfr_set_nan(n.Value); return;
    case Ext::Kind::Finite:
        mpfr_set_uj_2exp(n.Value, x.Significand, x.Exponent, MPFR_RNDN);
        if (x.Negative) mpfr_neg(n.Value, n.Value, MPFR_RNDN);
        return;
    }
}

Ext Get(const Number& n) {
    if (mpfr_nan_p(n.Value)) return Ext::Special(Ext::Kind::NaN, false);
    const bool negative = mpfr_signbit(n.Value);
    if (mpfr_inf_p(n.Value)) return Ext::Special(Ext::Kind::Infinite, negative);
    if (mpfr_zero_p(n.Value)) return Ext::Special(Ext::Kind::Zero, negative);
    // |n| = m * 2^e with m in [1/2, 1): the significand is |n| * 2^(64 - e), a whole number.
    const mpfr_exp_t e = mpfr_get_exp(n.Value);
    Number whole;
    mpfr_abs(whole.Value, n.Value, MPFR_RNDN);
    mpfr_mul_2si(whole.Value, whole.Value, 64 - e, MPFR_RNDN);
    return Ext::FromParts(negative, mpfr_get_uj(whole.Value, MPFR_RNDN), static_cast<std::int32_t>(e - 64));
}
#else
void Set(Number& n, long double x) { mpfr_set_ld(n.Value, x, MPFR_RNDN); }
long double Get(const Number& n) { return mpfr_get_ld(n.Value, MPFR_RNDN); }
#endif

// Below 2^-32 in magnitude the sine rounds to its argument and the cosine to 1 (x^2 / 6 and x^2 / 2
// are less than a quarter of a unit in the last place), which also keeps the results out of the
// subnormal range, where MPFR would not round as the extended format does.
const Ext Tiny = Ext(0x1p-32);

template <int (*Function)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t)>
Ext Nearest(const Ext& x) {
    Number argument, result;
    Set(argument, x);
    Function(result.Value, argument.Value, MPFR_RNDN);
    return Get(result);
}

}  // namespace

Ext Sine(const Ext& x) {
    const Ext size = Magnitude(x);
    if (size >= TrigLimit) return Ext(0);
    if (size < Tiny) return x;
    return Nearest<mpfr_sin>(x);
}

Ext Cosine(const Ext& x) {
    const Ext size = Magnitude(x);
    if (size >= TrigLimit) return Ext(0);
    if (size < Tiny) return Ext(1);
    return Nearest<mpfr_cos>(x);
}

}  // namespace Extended
