// Correctly rounded sine and cosine in fixed point: every quantity is a whole number of units 2^-bits,
// every step exact or truncating with a counted error, and Ziv's test decides. The value v and its
// error bound e enclose the true result in [v - e, v + e]; when both ends round to the same extended
// number, that number is the correctly rounded result. Otherwise the precision doubles and the
// computation starts again. The loop ends for every argument: the sine and cosine of a non-zero
// rational number are transcendental (Lindemann-Weierstrass), so the true result is never a half-way
// point between two extended numbers (a dyadic rational), never a tie, and e, which shrinks with
// every round, eventually falls below its distance to the nearest half-way point.
//
// The argument is reduced exactly: |x| = n pi/2 + r, |r| <= pi/4, with x taken whole into fixed point
// and pi/2 to 64 bits beyond the working fraction, so that n < 2^63 times its error stays within a
// unit. No extended argument comes so close to a multiple of pi/2 that the first precision leaves r
// short of its 64 bits (the closest, and how the tests find it: docs/SINE-AND-COSINE.md, Method).
#include "SineCosine.h"

#include <optional>
#include <stdexcept>

#include "HalfPi.h"
#include "WideInteger.h"

using namespace WideInteger;

namespace SineCosine {
namespace {

// The words of a number below 2^(bits + spare).
int WordsFor(int bits, int spare) { return (bits + spare) / 64 + 1; }

// |x| = n pi/2 + r: n, the sign of r, and |r| * 2^bits (in `s`), within `Error` units.
struct Reduced {
    std::uint64_t N = 0;
    bool Negative = false;
    std::uint64_t Error = 0;
};

Reduced Reduce(const ExtendedParts& x, int bits, Wide s) {
    // pi/2 to 64 bits beyond the fraction; |x| < 2^63 and n pi/2 < 2^64 * 2 fit with a sign bit.
    const int piBits = bits + 64, size = WordsFor(piBits, 66);
    Storage storage(5 * size);
    const Wide halfPi = storage.Take(size), half = storage.Take(size), whole = storage.Take(size),
               multiple = storage.Take(size), r = storage.Take(size);
    const std::uint64_t piError = HalfPi(halfPi, piBits);
    ShiftRight(half, halfPi, 1);
    // Exact: the lowest bit of x is 2^Exponent >= 2^-95, and piBits >= 128.
    SetShifted(whole, x.Significand, x.Exponent + piBits);

    // n from 64 bits of each: |x| / (pi/2) = (m << lead) / floor(pi/2 * 2^63), rounded. The divisor is
    // less than 1 below pi/2 * 2^63, so a quotient below 2^62.4 comes out at most 0.33 too large, and n
    // lies within 0.83 of |x| / (pi/2): |r| < 0.83 pi/2 < 3 pi/4, which one step below brings within pi/4.
    // Below 1, n = 0.
    Reduced reduced;
    const int lead = x.Exponent + 63;  // |x| lies in [2^lead, 2^(lead + 1))
    if (lead >= 0) {
        const std::uint64_t divisor = Bits64(halfPi, piBits - 63) | std::uint64_t{1} << 63;  // pi/2 >= 1: set already
        const UInt128 dividend = UInt128{x.Significand} << lead;
        reduced.N = static_cast<std::uint64_t>((dividend + divisor / 2) / divisor);
    }
    // r = |x| - n pi/2, exactly for the pi/2 at hand; n steps towards the quotient while |r| is beyond
    // pi/4, at most once.
    for (;;) {
        Copy(multiple, halfPi);
        MultiplySmall(multiple, reduced.N);
        Copy(r, whole);
        Subtract(r, multiple);
        reduced.Negative = Bit(r, 64 * size - 1);
        if (reduced.Negative) Negate(r);
        if (Compare(r, half) <= 0) break;
        if (reduced.Negative) --reduced.N;
        else ++reduced.N;
    }
    // n pi/2 is off by n * piError < 2^63 * piError units of 2^-piBits, which is piError / 2 units of
    // 2^-bits; dropping the guard bits adds one more.
    ShiftRight(s, r, 64);
    reduced.Error = piError / 2 + 2;
    return reduced;
}

// sin s or cos s times 2^bits, for s = S * 2^-bits <= pi/4 (and a few units), by the Taylor series,
// into `sum`; the bound of its error in units, S taken as exact.
//
// Each term is the one before times s^2 (truncated: less than a unit below), truncated, divided by
// (k + 1)(k + 2) and truncated again. With e_k the error of term k and s^2 < 0.62, the true product
// differs from the computed one by at most e_k s^2 + 1 (the term, at most 1, times the error of s^2) + 1
// (the truncation), so e_(k+2) <= (0.62 e_k + 2) / ((k + 1)(k + 2)) + 1, which is at most 2 from e_0
// = 0 (cosine, whose 1 is exact) or e_1 = 0 (sine, whose s is). The terms alternate and fall, so once
// a computed term is 0 the true one, and with it the whole tail, is at most 2.
std::uint64_t Series(Function series, ConstWide s, int bits, Wide sum) {
    const int size = sum.Size;
    Storage storage(4 * size);
    const Wide square = storage.Take(size), term = storage.Take(size), product = storage.Take(2 * size);
    Multiply(product, s, s);
    ShiftRight(square, product, bits);
    if (series == Function::Cosine) SetShifted(term, 1, bits);
    else Copy(term, s);
    Copy(sum, term);
    std::uint64_t k = series == Function::Cosine ? 0 : 1, terms = 0;
    for (;;) {
        Multiply(product, term, square);
        ShiftRight(term, product, bits);
        DivideSmall(term, (k + 1) * (k + 2));
        k += 2;
        if (IsZero(term)) break;
        if (k / 2 % 2 == 1) Subtract(sum, term);
        else Add(sum, term);
        ++terms;
    }
    return 2 * terms + 2;
}

}  // namespace

ExtendedParts NearestTo(ConstWide v, int bits) {
    const int lead = HighestBit(v);
    if (lead < 0) throw std::logic_error("SineCosine::NearestTo takes v > 0");
    if (lead <= 63) return {false, v.Word[0] << (63 - lead), lead - 63 - bits};  // exact
    int low = lead - 63;
    std::uint64_t significand = Bits64(v, low);
    if (Bit(v, low - 1) && (AnyBelow(v, low - 1) || (significand & 1))) {
        if (++significand == 0) {  // up to the next power of two
            significand = std::uint64_t{1} << 63;
            ++low;
        }
    }
    return {false, significand, low - bits};
}

namespace {

// The result at `bits` of fraction, or nothing where the error bound leaves two candidates.
std::optional<ExtendedParts> Attempt(Function f, const ExtendedParts& x, int bits) {
    const int size = WordsFor(bits, 2);  // s, its square, the terms and the sums are below 2
    Storage storage(3 * size);
    const Wide s = storage.Take(size), sum = storage.Take(size), end = storage.Take(size);
    const Reduced reduced = Reduce(x, bits, s);

    // sin |x| = sin r, cos r, -sin r, -cos r as n is 0, 1, 2, 3 modulo 4, and cos |x| = sin(|x| + pi/2)
    // one quadrant on; sin r = -sin |r| for a negative r, and the sine is odd.
    const std::uint64_t quadrant = (reduced.N + (f == Function::Cosine ? 1 : 0)) % 4;
    const Function series = quadrant % 2 == 0 ? Function::Sine : Function::Cosine;
    bool negative = quadrant >= 2;
    if (series == Function::Sine) negative = negative != reduced.Negative;
    if (f == Function::Sine) negative = negative != x.Negative;

    // The error of s carries over at most one for one: both derivatives are at most 1 in magnitude.
    const std::uint64_t error = Series(series, s, bits, sum) + reduced.Error;
    const std::uint64_t bound[] = {error};
    if (Compare(sum, ConstWide{bound, 1}) <= 0) return std::nullopt;  // not even the sign is known
    Copy(end, sum);
    SubtractSmall(end, error);
    const ExtendedParts low = NearestTo(end, bits);
    Copy(end, sum);
    AddSmall(end, error);
    const ExtendedParts high = NearestTo(end, bits);
    if (low != high) return std::nullopt;
    ExtendedParts result = low;
    result.Negative = negative;
    return result;
}

}  // namespace

Result Nearest(Function f, const ExtendedParts& x, int bits) {
    const int lead = x.Exponent + 63;
    if (lead < -32 || lead > 62 || x.Significand >> 63 == 0 || bits < 64)
        throw std::domain_error("SineCosine::Nearest takes 2^-32 <= |x| < 2^63 and 64 bits or more");
    for (int rounds = 1;; ++rounds, bits *= 2)
        if (const std::optional<ExtendedParts> result = Attempt(f, x, bits)) return {*result, rounds};
}

}  // namespace SineCosine
