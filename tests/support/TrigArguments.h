#pragma once
// The many arguments of the sine and cosine tests, 2^-32 <= |x| < 2^63, the same on every processor and
// standard library: argument i comes from its own seed of the project's generator and integer steps,
// in six families, those that random arguments hardly ever reach among them.

#include <bit>
#include <cstdint>

#include "Extended.h"
#include "ExtendedParts.h"
#include "HalfPi.h"
#include "SineCosine.h"
#include "WideInteger.h"

namespace TrigArguments {

// SplitMix64: a tiny generator whose sequence is fixed by its definition.
class Random {
public:
    explicit Random(std::uint64_t seed) : State(seed) {}
    std::uint64_t operator()() {
        std::uint64_t z = State += 0x9e3779b97f4a7c15;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }
    // Uniform enough in [low, high] for a test of many arguments.
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>((*this)() % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t State;
};

enum class Family : std::uint8_t {
    Random,       // any significand, any binade
    FewBits,      // small whole numbers times powers of two: m 2^-32, 3 2^-31, ...
    NearHalfPi,   // the neighbours of n pi/2: horizontal angles at quadrant boundaries
    NearSixthPi,  // the neighbours of n pi/6: results near 1/2, a binade edge
    Degrees,      // angles in degrees converted to radians as the viewing transform converts them
    Edges,        // next to powers of two: 2^-32, 2^62, 2^63, and the small ones where the cosine is near 1
};
inline constexpr int Families = 6;

// m (non-zero) times the power of two that puts it in [2^lead, 2^(lead + 1)).
inline ExtendedParts InBinade(bool negative, std::uint64_t m, std::int32_t lead) {
    return {negative, m << std::countl_zero(m), lead - 63};
}

// k units of the last place away from p, within its binade.
inline ExtendedParts Step(ExtendedParts p, std::int64_t k) {
    const std::uint64_t moved = p.Significand + static_cast<std::uint64_t>(k);
    if (moved >> 63 == 1 && (k >= 0 ? moved >= p.Significand : moved < p.Significand)) p.Significand = moved;
    return p;
}

// The extended number nearest to (n / d) pi/2, from pi/2 to 190 bits.
inline ExtendedParts NearMultipleOfHalfPi(std::uint64_t n, std::uint64_t d) {
    using namespace WideInteger;
    std::uint64_t pi[4] = {}, product[8] = {};
    HalfPi(Wide{pi, 4}, 190);
    Multiply(Wide{product, 8}, ConstWide{pi, 4}, ConstWide{&n, 1});
    DivideSmall(Wide{product, 8}, d);
    return SineCosine::NearestTo(ConstWide{product, 8}, 190);
}

inline ExtendedParts Argument(std::uint64_t index) {
    Random random(index * 0x2545f4914f6cdd1d + 1);
    const bool negative = random() & 1;
    const auto lead = [&](std::int64_t low, std::int64_t high) {
        return static_cast<std::int32_t>(random.Between(low, high));
    };
    switch (static_cast<Family>(index % Families)) {
    case Family::Random: return {negative, random() | std::uint64_t{1} << 63, lead(-32, 62) - 63};
    case Family::FewBits: {
        const std::uint64_t m = random() >> (63 - random.Between(0, 20)) | 1;
        return InBinade(negative, m, random() & 1 ? lead(-32, -16) : lead(-32, 62));
    }
    case Family::NearHalfPi:
    case Family::NearSixthPi: {
        const bool sixths = static_cast<Family>(index % Families) == Family::NearSixthPi;
        std::uint64_t n = random() >> (64 - random.Between(1, 61));
        if (n == 0 || (sixths && n % 3 == 0)) ++n;
        ExtendedParts p = NearMultipleOfHalfPi(n, sixths ? 3 : 1);
        p.Negative = negative;
        return Step(p, random.Between(-4, 4));
    }
    case Family::Degrees: {
        using namespace Extended;
        double degrees;
        switch (random() % 3) {
        case 0: degrees = static_cast<double>(random.Between(-100000, 100000)); break;
        case 1: degrees = static_cast<double>(random.Between(-400000, 400000)) / 400; break;
        default:
            degrees =
                std::bit_cast<double>((random() & 0x800fffffffffffff) | std::uint64_t(random.Between(998, 1090)) << 52);
            break;
        }
        if (degrees == 0) degrees = 1;
        const double radians = Rounded((Pi * Ext(degrees)) * InvOf180);  // as the viewing transform stores them
        const ExtendedParts p = PartsOf(Ext(radians));
        if (p.Exponent + 63 < -32 || p.Exponent + 63 > 62) return {negative, std::uint64_t{1} << 63, -63};
        return p;
    }
    case Family::Edges:
    default: {
        const std::int32_t top = random() % 4 == 0 ? (random() & 1 ? 62 : -32) : lead(-32, random() & 1 ? -20 : 62);
        const std::int64_t k = random.Between(0, 8);
        if (random() & 1) return Step({negative, std::uint64_t{1} << 63, top - 63}, k);
        return Step({negative, ~std::uint64_t{0}, top - 63}, -k);
    }
    }
}

// FNV-1a over the parts of the results.
class Digest {
public:
    void Add(const ExtendedParts& p) {
        Mix(p.Negative ? 1 : 0);
        Mix(p.Significand);
        Mix(static_cast<std::uint32_t>(p.Exponent));
    }
    std::uint64_t Value() const { return Hash; }

private:
    void Mix(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) Hash = (Hash ^ (v >> 8 * i & 0xff)) * 0x100000001b3;
    }
    std::uint64_t Hash = 0xcbf29ce484222325;
};

}  // namespace TrigArguments
