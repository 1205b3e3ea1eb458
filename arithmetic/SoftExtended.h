#pragma once
// The extended format in software, for processors without the x87 unit, with the unit's behaviour:
// a 64-bit significand, rounding to nearest with ties to even, the extended exponent range with its
// gradual underflow below 2^-16382 down to 2^-16445, infinities past 2^16384, and the unit's answers
// for zeros, infinities and NaN. Every operation rounds once, as the unit does.

#include <bit>
#include <cstdint>

#include "Int128.h"

class SoftExtended {
public:
    enum class Kind : std::uint8_t { Zero, Finite, Infinite, NaN };

    // value = (-1)^Negative * Significand * 2^Exponent; a finite value keeps bit 63 set, so each
    // value has one form (subnormal ones too: their low bits are zero).
    std::uint64_t Significand = 0;
    std::int32_t Exponent = 0;
    Kind Type = Kind::Zero;
    bool Negative = false;

    // The exponent of the lowest bit of the smallest normal value's significand, which is also the
    // quantum of the subnormal values; and that of the largest finite value.
    static constexpr std::int32_t MinExponent = -16445;
    static constexpr std::int32_t MaxExponent = 16320;

    constexpr SoftExtended() = default;

    // Exact: every double is an extended value.
    [[gnu::always_inline]] constexpr SoftExtended(
        double v) {  // NOLINT(google-explicit-constructor): widening, as the unit loads
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
        const std::uint32_t field = static_cast<std::uint32_t>(bits >> 52 & 0x7FF);
        Negative = bits >> 63;
        if (field - 1 < 0x7FE) [[likely]] {  // normal: the implied leading bit becomes bit 63
            Significand = bits << 11 | std::uint64_t{1} << 63;
            Exponent = static_cast<std::int32_t>(field) - 1086;
            Type = Kind::Finite;
        } else if ((bits << 1) == 0) {  // a zero: the drawing's points and matrices have many
            Type = Kind::Zero;
        } else {
            *this = WidenUnusual(bits);
        }
    }
    constexpr SoftExtended(int v) : SoftExtended(static_cast<std::int64_t>(v)) {}  // NOLINT
    constexpr explicit SoftExtended(std::int64_t v) {
        if (v == 0) return;
        Negative = v < 0;
        const std::uint64_t magnitude = Negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        const int shift = std::countl_zero(magnitude);
        Type = Kind::Finite;
        Significand = magnitude << shift;
        Exponent = -shift;
    }

    // The value of sign * significand * 2^exponent for a significand with bit 63 set, as it stands.
    [[gnu::always_inline]] static constexpr SoftExtended FromParts(bool negative, std::uint64_t significand,
                                                                   std::int32_t exponent) {
        SoftExtended x;
        x.Type = Kind::Finite;
        x.Negative = negative;
        x.Significand = significand;
        x.Exponent = exponent;
        return x;
    }
    static constexpr SoftExtended Special(Kind kind, bool negative) {
        SoftExtended x;
        x.Type = kind;
        x.Negative = negative;
        return x;
    }

    // The extended value nearest to sign * (magnitude + a little, if `sticky`) * 2^exponent: the one
    // rounding of every operation. No operation passes a zero magnitude.
    [[gnu::always_inline]] static constexpr SoftExtended Round(bool negative, UInt128 magnitude, std::int32_t exponent,
                                                               bool sticky) {
        if (magnitude == 0) [[unlikely]]
            return Special(Kind::Zero, negative);
        const int lead = CountLeadingZeros(magnitude);
        magnitude <<= lead;
        const std::int32_t lsb = exponent - lead + 64;  // of the 64 bits kept
        if (lsb < MinExponent || lsb > MaxExponent) [[unlikely]]
            return RoundBeyond(negative, magnitude, lsb, sticky);
        // The high half is kept, the low half decides: above one half up, on it to even.
        std::uint64_t kept = static_cast<std::uint64_t>(magnitude >> 64);
        const std::uint64_t below = static_cast<std::uint64_t>(magnitude), half = std::uint64_t{1} << 63;
        kept += below > half || (below == half && (sticky || (kept & 1)));
        if (kept == 0) [[unlikely]]  // rounded up to the next power of two
            return lsb == MaxExponent ? Special(Kind::Infinite, negative) : FromParts(negative, half, lsb + 1);
        return FromParts(negative, kept, lsb);
    }

    constexpr bool IsZero() const { return Type == Kind::Zero; }
    constexpr bool IsNaN() const { return Type == Kind::NaN; }

    constexpr SoftExtended operator-() const {
        SoftExtended x = *this;
        x.Negative = !x.Negative;
        return x;
    }

    [[gnu::always_inline]] friend constexpr SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
        return Add(a, b, b.Negative);
    }
    [[gnu::always_inline]] friend constexpr SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) {
        return Add(a, b, !b.Negative);
    }

    [[gnu::always_inline]] friend constexpr SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
        const bool negative = a.Negative != b.Negative;
        if (a.Type == Kind::Finite && b.Type == Kind::Finite) [[likely]] {
            const UInt128 product = static_cast<UInt128>(a.Significand) * b.Significand;
            const std::int32_t exponent = a.Exponent + b.Exponent;
            // Most products of the drawing (a double times a whole number below 512) have at most
            // 64 bits: exact, with nothing to round.
            if (static_cast<std::uint64_t>(product) == 0) {
                const std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
                const int shift = std::countl_zero(high);  // 0 or 1
                const std::int32_t e = exponent + 64 - shift;
                if (e >= MinExponent && e <= MaxExponent) return FromParts(negative, high << shift, e);
            }
            return Round(negative, product, exponent, false);
        }
        if (a.IsNaN() || b.IsNaN()) return NaNOf(a, b);
        if (a.Type == Kind::Infinite || b.Type == Kind::Infinite) {
            if (a.IsZero() || b.IsZero()) return DefaultNaN();
            return Special(Kind::Infinite, negative);
        }
        return Special(Kind::Zero, negative);
    }

    friend constexpr SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
        const bool negative = a.Negative != b.Negative;
        if (a.Type == Kind::Finite && b.Type == Kind::Finite) [[likely]] {
            // 64 or 65 bits of quotient, then one more from the remainder, so that a bit below the
            // kept ones always tells the half.
            const UInt128 numerator = static_cast<UInt128>(a.Significand) << 64;
            const UInt128 quotient = numerator / b.Significand;
            const UInt128 twiceRemainder = (numerator - quotient * b.Significand) << 1;
            const bool half = twiceRemainder >= b.Significand;
            const bool rest = twiceRemainder != (half ? b.Significand : 0);
            return Round(negative, quotient << 1 | static_cast<UInt128>(half), a.Exponent - b.Exponent - 65, rest);
        }
        if (a.IsNaN() || b.IsNaN()) return NaNOf(a, b);
        if (a.Type == Kind::Infinite)
            return b.Type == Kind::Infinite ? DefaultNaN() : Special(Kind::Infinite, negative);
        if (b.Type == Kind::Infinite) return Special(Kind::Zero, negative);
        if (b.IsZero()) return a.IsZero() ? DefaultNaN() : Special(Kind::Infinite, negative);
        return Special(Kind::Zero, negative);  // zero over a finite value
    }

    // The square root, rounded once; the root of a negative value is NaN, that of -0 is -0.
    friend constexpr SoftExtended Sqrt(const SoftExtended& v) {
        if (v.Type != Kind::Finite) {
            if (v.Type == Kind::Infinite && v.Negative) return DefaultNaN();
            return v;
        }
        if (v.Negative) return DefaultNaN();
        // root(s * 2^e) = root(s * 2^k) * 2^((e - k) / 2), with k making e - k even and s * 2^k of
        // 127 or 128 bits, so that its integer root has exactly 64.
        const int k = (v.Exponent & 1) ? 63 : 64;
        const UInt128 n = static_cast<UInt128>(v.Significand) << k;
        std::uint64_t root = 0;
        for (int bit = 63; bit >= 0; --bit) {
            const std::uint64_t trial = root | std::uint64_t{1} << bit;
            if (static_cast<UInt128>(trial) * trial <= n) root = trial;
        }
        const UInt128 remainder = n - static_cast<UInt128>(root) * root;
        // The root lies past root + 1/2 exactly when n > root^2 + root; it never lies on it.
        UInt128 rounded = root;
        if (remainder > root) ++rounded;
        return Round(false, rounded, (v.Exponent - k) / 2, false);
    }

    // Ordered comparisons are false when either side is NaN; -0 equals +0.
    friend constexpr bool operator==(const SoftExtended& a, const SoftExtended& b) {
        return !a.IsNaN() && !b.IsNaN() && Compare(a, b) == 0;
    }
    friend constexpr bool operator<(const SoftExtended& a, const SoftExtended& b) {
        return !a.IsNaN() && !b.IsNaN() && Compare(a, b) < 0;
    }
    friend constexpr bool operator>(const SoftExtended& a, const SoftExtended& b) { return b < a; }
    friend constexpr bool operator<=(const SoftExtended& a, const SoftExtended& b) {
        return !a.IsNaN() && !b.IsNaN() && Compare(a, b) <= 0;
    }
    friend constexpr bool operator>=(const SoftExtended& a, const SoftExtended& b) { return b <= a; }

    // The double nearest to the value, halves to even, with the double's own gradual underflow;
    // beyond the double range, an infinity. One rounding, as the unit's store does.
    [[gnu::always_inline]] constexpr double ToDouble() const {
        // A normal double: 53 bits kept, the leading one in the exponent field. Adding the rounded
        // significand to the field one lower carries into the field where rounding reaches the next
        // power of two, and to the infinity past the largest double.
        const std::uint32_t field = static_cast<std::uint32_t>(Exponent + 1086);
        if (Type == Kind::Finite && field - 1 < 0x7FE) [[likely]] {
            const std::uint64_t kept = Significand >> 11, below = Significand & 0x7FF;
            const std::uint64_t rounded = kept + (below > 0x400 || (below == 0x400 && (kept & 1)));
            return std::bit_cast<double>((static_cast<std::uint64_t>(Negative) << 63) +
                                         (static_cast<std::uint64_t>(field - 1) << 52) + rounded);
        }
        return NarrowUnusual();
    }

    // Zeros, infinities, NaN, and results beyond the normal doubles: denormal, zero or infinite.
    [[gnu::noinline]] constexpr double NarrowUnusual() const {
        std::uint64_t bits = static_cast<std::uint64_t>(Negative) << 63;
        if (Type == Kind::Zero) return std::bit_cast<double>(bits);
        if (Type == Kind::Infinite) return std::bit_cast<double>(bits | std::uint64_t{0x7FF} << 52);
        if (Type == Kind::NaN) return std::bit_cast<double>(bits | std::uint64_t{0x7FF8} << 48);
        std::int32_t lsb = Exponent + 11;  // of the 53 bits kept
        int drop = 11;
        if (lsb < -1074) {
            drop += -1074 - lsb;
            lsb = -1074;
        }
        std::uint64_t kept = ShiftRounded(Significand, drop);
        if (kept >> 53) {
            kept >>= 1;
            ++lsb;
        }
        if (kept >> 52) {  // normal: the leading bit is implied by the exponent field
            const std::int64_t field = lsb + 1075;
            if (field >= 0x7FF) return std::bit_cast<double>(bits | std::uint64_t{0x7FF} << 52);
            bits |= static_cast<std::uint64_t>(field) << 52 | (kept & ((std::uint64_t{1} << 52) - 1));
        } else {
            bits |= kept;  // subnormal or zero, in units of 2^-1074
        }
        return std::bit_cast<double>(bits);
    }

    // The nearest 64-bit integer, halves to even, when the value is finite and its magnitude below
    // 2^63; otherwise false.
    [[gnu::always_inline]] constexpr bool ToNearestInt64(std::int64_t& nearest) const {
        if (Type == Kind::Zero) {
            nearest = 0;
            return true;
        }
        if (Type != Kind::Finite || Exponent >= 0) return false;
        const std::uint64_t whole = ShiftRounded(Significand, -Exponent);
        if (whole >> 63) return false;
        nearest = Negative ? -static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(whole);
        return true;
    }

private:
    // Zeros, denormals, infinities and NaN.
    [[gnu::noinline]] static constexpr SoftExtended WidenUnusual(std::uint64_t bits) {
        const bool negative = bits >> 63;
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        if ((bits >> 52 & 0x7FF) == 0x7FF) return Special(fraction ? Kind::NaN : Kind::Infinite, negative);
        if (fraction == 0) return Special(Kind::Zero, negative);
        const int shift = std::countl_zero(fraction);
        return FromParts(negative, fraction << shift, -1074 - shift);
    }

    // Round for results below the normal range (fewer bits are kept: gradual underflow) or beyond
    // the largest finite value, with the magnitude's leading bit at 127 and `lsb` the exponent of
    // the lowest of 64 kept bits.
    [[gnu::noinline]] static constexpr SoftExtended RoundBeyond(bool negative, UInt128 magnitude, std::int32_t lsb,
                                                                bool sticky) {
        if (lsb > MaxExponent) return Special(Kind::Infinite, negative);
        const int drop = 64 + (MinExponent - lsb);
        UInt128 kept = 0;
        bool half = false, rest = sticky;
        if (drop < 128) {
            kept = magnitude >> drop;
            const UInt128 below = magnitude - (kept << drop);
            const UInt128 halfway = static_cast<UInt128>(1) << (drop - 1);
            half = below >= halfway;
            rest = rest || below != (half ? halfway : 0);
        } else if (drop == 128) {
            half = true;  // the leading bit
            rest = rest || magnitude != static_cast<UInt128>(1) << 127;
        }
        if (half && (rest || (kept & 1))) ++kept;
        if (kept == 0) return Special(Kind::Zero, negative);
        const std::uint64_t significand =
            static_cast<std::uint64_t>(kept);  // below 2^64: subnormal or the smallest normal
        const int shift = std::countl_zero(significand);
        return FromParts(negative, significand << shift, MinExponent - shift);
    }

    // bits / 2^drop, rounded to nearest with ties to even, for a drop of 1 or more.
    [[gnu::always_inline]] static constexpr std::uint64_t ShiftRounded(std::uint64_t bits, int drop) {
        if (drop > 64) return 0;  // less than half of one
        const std::uint64_t kept = drop == 64 ? 0 : bits >> drop;
        const std::uint64_t below = drop == 64 ? bits : bits - (kept << drop);
        const std::uint64_t halfway = std::uint64_t{1} << (drop - 1);
        return kept + (below > halfway || (below == halfway && (kept & 1)));
    }

    [[gnu::always_inline]] static constexpr int CountLeadingZeros(UInt128 v) {
        const std::uint64_t high = static_cast<std::uint64_t>(v >> 64);
        return high ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
    }

    // The unit's default NaN (negative, quiet) and its choice of operand NaN; only NaN-ness is ever read.
    static constexpr SoftExtended DefaultNaN() { return Special(Kind::NaN, true); }
    static constexpr SoftExtended NaNOf(const SoftExtended& a, const SoftExtended& b) { return a.IsNaN() ? a : b; }

    // a + b, with b's sign given. Adding a zero to a finite value is the most frequent special case of
    // the drawing (a point on a face has a coordinate 0), and has nothing to round.
    [[gnu::always_inline]] static constexpr SoftExtended Add(const SoftExtended& a, const SoftExtended& b,
                                                             bool bNegative) {
        if (a.Type == Kind::Finite) [[likely]] {
            if (b.Type == Kind::Finite) [[likely]]
                return AddFinite(a, b, bNegative);
            if (b.Type == Kind::Zero) return a;
        } else if (a.Type == Kind::Zero && b.Type == Kind::Finite) {
            SoftExtended y = b;
            y.Negative = bNegative;
            return y;
        }
        return AddSpecial(a, b, bNegative);
    }

    // a + b for finite a, b, with b's sign given. x is the operand of the larger exponent; both are
    // aligned in 128 bits with x's leading bit at 126, a bit to spare for the carry and 63 below its
    // lowest bit. Within 63 places y keeps all its bits; beyond them it is shifted out of reach and
    // leaves a sticky bit that rounds correctly.
    [[gnu::always_inline]] static constexpr SoftExtended AddFinite(const SoftExtended& a, const SoftExtended& b,
                                                                   bool bNegative) {
        const bool aLarger = a.Exponent >= b.Exponent;
        const SoftExtended& x = aLarger ? a : b;
        const SoftExtended& y = aLarger ? b : a;
        const bool xNegative = aLarger ? a.Negative : bNegative;
        const bool yNegative = aLarger ? bNegative : a.Negative;
        const std::uint32_t distance = static_cast<std::uint32_t>(x.Exponent - y.Exponent);
        if (distance > 63) [[unlikely]]
            return AddDistant(x, xNegative, y, yNegative, distance);
        const UInt128 wide = static_cast<UInt128>(x.Significand) << 63;
        const UInt128 aligned = static_cast<UInt128>(y.Significand) << (63 - distance);
        if (xNegative == yNegative) return Round(xNegative, wide + aligned, x.Exponent - 63, false);
        // With equal exponents y may be the larger: the difference's sign says.
        if (wide > aligned) return Round(xNegative, wide - aligned, x.Exponent - 63, false);
        if (wide < aligned) return Round(yNegative, aligned - wide, x.Exponent - 63, false);
        return Special(Kind::Zero, false);  // x - x is +0
    }

    [[gnu::noinline]] static constexpr SoftExtended AddDistant(const SoftExtended& x, bool xNegative,
                                                               const SoftExtended& y, bool yNegative,
                                                               std::uint32_t distance) {
        const UInt128 wide = static_cast<UInt128>(x.Significand) << 63;
        UInt128 aligned = static_cast<UInt128>(y.Significand) << 63;
        bool sticky = true;
        if (distance < 127) {
            const UInt128 shifted = aligned >> distance;
            sticky = (shifted << distance) != aligned;
            aligned = shifted;
        } else {
            aligned = 0;
        }
        aligned |= static_cast<UInt128>(sticky);  // the sticky bit, below every bit that counts
        return Round(xNegative, xNegative == yNegative ? wide + aligned : wide - aligned, x.Exponent - 63, false);
    }

    [[gnu::noinline]] static constexpr SoftExtended AddSpecial(const SoftExtended& a, const SoftExtended& b,
                                                               bool bNegative) {
        if (a.IsNaN() || b.IsNaN()) return NaNOf(a, b);
        if (a.Type == Kind::Infinite) {
            if (b.Type == Kind::Infinite && bNegative != a.Negative) return DefaultNaN();
            return a;
        }
        if (b.Type == Kind::Infinite) return Special(Kind::Infinite, bNegative);
        if (a.IsZero() && b.IsZero()) return Special(Kind::Zero, a.Negative && bNegative);
        if (a.IsZero()) {
            SoftExtended y = b;
            y.Negative = bNegative;
            return y;
        }
        return a;
    }

    // -1, 0 or 1 for non-NaN values.
    static constexpr int Compare(const SoftExtended& a, const SoftExtended& b) {
        if (a.IsZero() && b.IsZero()) return 0;
        const int signA = a.IsZero() ? 0 : (a.Negative ? -1 : 1);
        const int signB = b.IsZero() ? 0 : (b.Negative ? -1 : 1);
        if (signA != signB) return signA < signB ? -1 : 1;
        const int magnitude = CompareMagnitude(a, b);
        return a.Negative ? -magnitude : magnitude;
    }
    static constexpr int CompareMagnitude(const SoftExtended& a, const SoftExtended& b) {
        if (a.Type == Kind::Infinite || b.Type == Kind::Infinite)
            return (a.Type == Kind::Infinite) - (b.Type == Kind::Infinite);
        if (a.Exponent != b.Exponent) return a.Exponent < b.Exponent ? -1 : 1;
        if (a.Significand != b.Significand) return a.Significand < b.Significand ? -1 : 1;
        return 0;
    }
};
