#pragma once
// Unsigned whole numbers of any size, just enough to compare a decimal text's exact value with a
// double: built from decimal digits, multiplied by powers of ten and two, added and compared. Slow and
// plain on purpose: it shares nothing with the conversion it checks.

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

class Natural {
public:
    Natural() = default;
    explicit Natural(std::uint64_t value) {
        for (; value != 0; value >>= 32) Limbs.push_back(static_cast<std::uint32_t>(value));
    }

    // The value of a string of ASCII digits, nine at a time.
    static Natural FromDigits(std::string_view digits) {
        Natural n;
        for (std::size_t i = 0; i < digits.size();) {
            const std::size_t count = std::min<std::size_t>(9, digits.size() - i);
            std::uint32_t chunk = 0, scale = 1;
            for (std::size_t k = 0; k < count; ++k, ++i) {
                chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
                scale *= 10;
            }
            n.MultiplyAdd(scale, chunk);
        }
        return n;
    }

    bool IsZero() const { return Limbs.empty(); }

    Natural& MultiplyByPowerOfTen(std::int64_t exponent) {
        for (; exponent >= 9; exponent -= 9) MultiplyAdd(1'000'000'000, 0);
        for (; exponent > 0; --exponent) MultiplyAdd(10, 0);
        return *this;
    }

    Natural& ShiftLeft(std::int64_t bits) {
        if (IsZero() || bits <= 0) return *this;
        const auto words = static_cast<std::size_t>(bits / 32);
        const auto rest = static_cast<unsigned>(bits % 32);
        Limbs.insert(Limbs.begin(), words, 0);
        if (rest != 0) {
            std::uint32_t carry = 0;
            for (std::size_t i = words; i < Limbs.size(); ++i) {
                const std::uint32_t limb = Limbs[i];
                Limbs[i] = limb << rest | carry;
                carry = limb >> (32 - rest);
            }
            if (carry != 0) Limbs.push_back(carry);
        }
        return *this;
    }

    friend Natural operator+(const Natural& a, const Natural& b) {
        Natural sum;
        const std::size_t size = std::max(a.Limbs.size(), b.Limbs.size());
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size; ++i) {
            carry += std::uint64_t(i < a.Limbs.size() ? a.Limbs[i] : 0) + (i < b.Limbs.size() ? b.Limbs[i] : 0);
            sum.Limbs.push_back(static_cast<std::uint32_t>(carry));
            carry >>= 32;
        }
        if (carry != 0) sum.Limbs.push_back(static_cast<std::uint32_t>(carry));
        return sum;
    }

    friend std::strong_ordering operator<=>(const Natural& a, const Natural& b) {
        if (a.Limbs.size() != b.Limbs.size()) return a.Limbs.size() <=> b.Limbs.size();
        for (std::size_t i = a.Limbs.size(); i-- > 0;)
            if (a.Limbs[i] != b.Limbs[i]) return a.Limbs[i] <=> b.Limbs[i];
        return std::strong_ordering::equal;
    }
    friend bool operator==(const Natural& a, const Natural& b) { return a.Limbs == b.Limbs; }

private:
    // this <- this * factor + addend
    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : Limbs) {
            carry += std::uint64_t(limb) * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) Limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    std::vector<std::uint32_t> Limbs;  // least significant first, no leading zero limbs
};
