// pi/2 by Machin's formula, pi/4 = 4 atan(1/5) - atan(1/239), in fixed point: every step an exact
// integer operation or a truncating division by a small integer, each of which adds less than one
// unit of error, counted as it goes.
#include "HalfPi.h"

#include <array>

using namespace WideInteger;

namespace {

// A bound of error / 2^shift rounded up, plus the unit that truncating by 2^shift adds.
std::uint64_t BoundAfterShift(std::uint64_t error, int shift) {
    if (shift == 0) return error;
    if (shift >= 64) return (error != 0 ? 1 : 0) + 1;
    const std::uint64_t whole = error >> shift, rest = error & ((std::uint64_t{1} << shift) - 1);
    return whole + (rest != 0 ? 1 : 0) + 1;
}

// atan(1/k) * 2^bits = sum over j of (-1)^j 2^bits / ((2j + 1) k^(2j + 1)), into `sum`; the bound of
// its error in units. The power 2^bits / k^(2j + 1) is divided down by k^2 each step, so it is never
// more than 1/(1 - 1/k^2) < 2 units off; each term divides that by 2j + 1 and truncates once more, so
// it is within 3. Once the computed power is 0, the true one is below 2 and so is the alternating,
// decreasing tail.
std::uint64_t ArcTanOfInverse(Wide sum, int bits, std::uint64_t k, Wide power, Wide term) {
    SetShifted(power, 1, bits);
    DivideSmall(power, k);
    Copy(sum, power);
    std::uint64_t terms = 1;
    for (std::uint64_t j = 1;; ++j) {
        DivideSmall(power, k * k);
        if (IsZero(power)) break;
        Copy(term, power);
        DivideSmall(term, 2 * j + 1);
        if (j % 2 == 1) Subtract(sum, term);
        else Add(sum, term);
        ++terms;
    }
    return 3 * terms + 2;
}

// pi/2 = 8 atan(1/5) - 2 atan(1/239), a guard word beyond `bits`, then truncated to `bits`.
std::uint64_t Machin(Wide out, int bits) {
    const int guarded = bits + 64, size = guarded / 64 + 2;
    Storage storage(4 * size);
    const Wide fifth = storage.Take(size), other = storage.Take(size), power = storage.Take(size),
               term = storage.Take(size);
    const std::uint64_t error =
        8 * ArcTanOfInverse(fifth, guarded, 5, power, term) + 2 * ArcTanOfInverse(other, guarded, 239, power, term);
    MultiplySmall(fifth, 8);
    MultiplySmall(other, 2);
    Subtract(fifth, other);
    ShiftRight(out, fifth, 64);
    return BoundAfterShift(error, 64);
}

// Enough for the first two precisions of the sine and cosine: nearly every call needs only these.
constexpr int KeptBits = 512;

struct Kept {
    std::array<std::uint64_t, KeptBits / 64 + 1> Words{};
    std::uint64_t Error = 0;
};

const Kept& KeptHalfPi() {
    static const Kept kept = [] {
        Kept k;
        k.Error = Machin(Wide{k.Words.data(), static_cast<int>(k.Words.size())}, KeptBits);
        return k;
    }();
    return kept;
}

}  // namespace

std::uint64_t HalfPi(Wide out, int bits) {
    if (bits > KeptBits) return Machin(out, bits);
    const Kept& kept = KeptHalfPi();
    ShiftRight(out, ConstWide{kept.Words.data(), static_cast<int>(kept.Words.size())}, KeptBits - bits);
    return BoundAfterShift(kept.Error, KeptBits - bits);
}
