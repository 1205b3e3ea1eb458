// Sine and cosine, correctly rounded to the extended format, so that every processor and both builds
// of the arithmetic draw the same picture: the arguments that need it go to the engine's own function
// of integers (SineCosine.h), taken apart and put together exactly. They run a few times per drawing.
#include <limits>

#include "Extended.h"
#include "SineCosine.h"

namespace Extended {
namespace {

// Below 2^-32 in magnitude the sine rounds to its argument and the cosine to 1. For 0 < x < 2^-32 in
// [2^k, 2^(k+1)), k <= -33, the extended numbers there are at least 2^(k-63) apart, and at least
// 2^(k-64) just below 2^k (more in the subnormal range, where the spacing stays 2^-16445), so the
// half-way point between x and the nearest number below it lies at least 2^(k-65) below x. But
// x - x^3/6 < sin x < x, and x^3/6 < 2^(3k+3)/6 < 2^(k-65) as 2^(2k+68) <= 4 < 6: sin x lies strictly
// between that half-way point and x, and rounds to x. In the same way 1 - x^2/2 < cos x < 1 with
// x^2/2 < 2^-65, half the spacing 2^-64 just below 1: cos x lies strictly above the half-way point
// 1 - 2^-65, and rounds to 1. The sine is odd, the cosine even.
const Ext Tiny = Ext(0x1p-32);

Ext Nearest(SineCosine::Function f, const Ext& x) { return FromParts(SineCosine::Nearest(f, PartsOf(x)).Value); }

}  // namespace

Ext Sine(const Ext& x) {
    if (IsNaN(x)) return Ext(std::numeric_limits<double>::quiet_NaN());
    const Ext size = Magnitude(x);
    if (size >= TrigLimit) return Ext(0);
    if (size < Tiny) return x;
    return Nearest(SineCosine::Function::Sine, x);
}

Ext Cosine(const Ext& x) {
    if (IsNaN(x)) return Ext(std::numeric_limits<double>::quiet_NaN());
    const Ext size = Magnitude(x);
    if (size >= TrigLimit) return Ext(0);
    if (size < Tiny) return Ext(1);
    return Nearest(SineCosine::Function::Cosine, x);
}

}  // namespace Extended
