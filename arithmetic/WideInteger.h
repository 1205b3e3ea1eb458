#pragma once
// Natural numbers of many 64-bit words, lowest word first, in storage that the caller owns: the exact
// integer steps of the correctly rounded sine and cosine. Additions, subtractions and multiplications
// by a word are exact modulo 2^(64 * Size), which the callers size for, and Multiply is exact into a
// product as long as both factors; divisions and right shifts truncate. Bit positions are never
// negative.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Int128.h"

namespace WideInteger {

struct ConstWide {
    const std::uint64_t* Word;
    int Size;
};

struct Wide {
    std::uint64_t* Word;
    int Size;
    operator ConstWide() const { return {Word, Size}; }  // NOLINT(google-explicit-constructor): read-only view
};

inline bool IsZero(ConstWide a) {
    return std::all_of(a.Word, a.Word + a.Size, [](std::uint64_t w) { return w == 0; });
}

// The index of the highest bit set, -1 for zero.
inline int HighestBit(ConstWide a) {
    for (int i = a.Size - 1; i >= 0; --i)
        if (a.Word[i] != 0) return 64 * i + 63 - std::countl_zero(a.Word[i]);
    return -1;
}

inline bool Bit(ConstWide a, int bit) { return bit >= 0 && bit < 64 * a.Size && (a.Word[bit / 64] >> bit % 64 & 1); }

// Whether any of the bits below `bit` is set.
inline bool AnyBelow(ConstWide a, int bit) {
    if (bit <= 0) return false;
    const int words = std::min(bit / 64, a.Size);
    if (std::any_of(a.Word, a.Word + words, [](std::uint64_t w) { return w != 0; })) return true;
    return words < a.Size && bit % 64 != 0 && (a.Word[words] << (64 - bit % 64)) != 0;
}

// The 64 bits from bit `low` up (zeros beyond the top word).
inline std::uint64_t Bits64(ConstWide a, int low) {
    auto word = [&](int i) { return i >= 0 && i < a.Size ? a.Word[i] : std::uint64_t{0}; };
    const int i = low / 64, shift = low % 64;
    return shift == 0 ? word(i) : word(i) >> shift | word(i + 1) << (64 - shift);
}

inline int Compare(ConstWide a, ConstWide b) {
    for (int i = std::max(a.Size, b.Size) - 1; i >= 0; --i) {
        const std::uint64_t x = i < a.Size ? a.Word[i] : 0, y = i < b.Size ? b.Word[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

inline void SetZero(Wide a) { std::fill_n(a.Word, a.Size, std::uint64_t{0}); }

// a = v * 2^shift, for shift < 64 * Size.
inline void SetShifted(Wide a, std::uint64_t v, int shift) {
    SetZero(a);
    const int i = shift / 64, bit = shift % 64;
    a.Word[i] = v << bit;
    if (bit != 0 && i + 1 < a.Size) a.Word[i + 1] = v >> (64 - bit);
}

inline void Copy(Wide to, ConstWide from) {
    for (int i = 0; i < to.Size; ++i) to.Word[i] = i < from.Size ? from.Word[i] : 0;
}

// a += b (b no longer than a); the carry out of the top word.
inline std::uint64_t Add(Wide a, ConstWide b) {
    std::uint64_t carry = 0;
    for (int i = 0; i < a.Size; ++i) {
        const UInt128 sum = UInt128{a.Word[i]} + (i < b.Size ? b.Word[i] : 0) + carry;
        a.Word[i] = static_cast<std::uint64_t>(sum);
        carry = static_cast<std::uint64_t>(sum >> 64);
    }
    return carry;
}

// a -= b; the borrow out of the top word (a < b leaves a's two's complement).
inline std::uint64_t Subtract(Wide a, ConstWide b) {
    std::uint64_t borrow = 0;
    for (int i = 0; i < a.Size; ++i) {
        const std::uint64_t x = a.Word[i], y = i < b.Size ? b.Word[i] : 0;
        a.Word[i] = x - y - borrow;
        borrow = x < y || (x == y && borrow) ? 1 : 0;
    }
    return borrow;
}

inline std::uint64_t AddSmall(Wide a, std::uint64_t v) { return Add(a, ConstWide{&v, 1}); }
inline std::uint64_t SubtractSmall(Wide a, std::uint64_t v) { return Subtract(a, ConstWide{&v, 1}); }

// a = 2^(64 * Size) - a: the magnitude of a negative two's complement value.
inline void Negate(Wide a) {
    for (int i = 0; i < a.Size; ++i) a.Word[i] = ~a.Word[i];
    AddSmall(a, 1);
}

// a *= k; the word carried out of the top.
inline std::uint64_t MultiplySmall(Wide a, std::uint64_t k) {
    std::uint64_t carry = 0;
    for (int i = 0; i < a.Size; ++i) {
        const UInt128 product = UInt128{a.Word[i]} * k + carry;
        a.Word[i] = static_cast<std::uint64_t>(product);
        carry = static_cast<std::uint64_t>(product >> 64);
    }
    return carry;
}

// a = floor(a / d) for d > 0; the remainder.
inline std::uint64_t DivideSmall(Wide a, std::uint64_t d) {
    std::uint64_t remainder = 0;
    for (int i = a.Size - 1; i >= 0; --i) {
        const UInt128 dividend = UInt128{remainder} << 64 | a.Word[i];
        a.Word[i] = static_cast<std::uint64_t>(dividend / d);
        remainder = static_cast<std::uint64_t>(dividend % d);
    }
    return remainder;
}

// product = a * b, whole: product.Size is at least a.Size + b.Size, and its words are neither a's nor b's.
inline void Multiply(Wide product, ConstWide a, ConstWide b) {
    SetZero(product);
    for (int i = 0; i < a.Size; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < b.Size; ++j) {
            const UInt128 sum = UInt128{a.Word[i]} * b.Word[j] + product.Word[i + j] + carry;
            product.Word[i + j] = static_cast<std::uint64_t>(sum);
            carry = static_cast<std::uint64_t>(sum >> 64);
        }
        product.Word[i + b.Size] = carry;
    }
}

// to = floor(from / 2^bits), its low to.Size words.
inline void ShiftRight(Wide to, ConstWide from, int bits) {
    for (int i = 0; i < to.Size; ++i) to.Word[i] = Bits64(from, bits + 64 * i);
}

// Storage for the numbers of one computation: on the stack up to a size that every precision met in
// practice fits, on the heap beyond it, so that raising the precision meets no limit but memory.
class Storage {
public:
    explicit Storage(int words) : Capacity(words) {
        if (words > static_cast<int>(Inline.size())) {
            Heap.resize(static_cast<std::size_t>(words));
            Base = Heap.data();
        }
    }
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // A zero of `size` words.
    Wide Take(int size) {
        if (size > Capacity - Used) throw std::logic_error("wide integer storage sized too small");
        const Wide taken{Base + Used, size};
        Used += size;
        SetZero(taken);
        return taken;
    }

private:
    std::array<std::uint64_t, 512> Inline;  // 4 KB: up to about 6,000 bits, and a small stack's share
    std::vector<std::uint64_t> Heap;
    std::uint64_t* Base = Inline.data();
    int Capacity, Used = 0;
};

}  // namespace WideInteger
