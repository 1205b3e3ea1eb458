// The reference reading of a real number, and the exact test of its rounding.

#include "RealReference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <limits>

#include "Natural.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Doubles in units of 2^-1075, half the smallest denormal: every double and every midpoint between
// two neighbouring doubles is a whole number of these.
constexpr int UnitShift = 1075;

Natural Units(double magnitude) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52 & 0x7FF);
    const std::uint64_t field = bits & ((std::uint64_t(1) << 52) - 1);
    // A denormal is field * 2^-1074; a normal number is (2^52 + field) * 2^(biased - 1075).
    if (biased == 0) return Natural(field).ShiftLeft(1);
    return Natural(std::uint64_t(1) << 52 | field).ShiftLeft(biased);
}

// Sign of (decimal - midpoint), for twiceMidpoint = twice the midpoint in units.
std::strong_ordering CompareWithMidpoint(const Natural& digits, std::int64_t exponent, const Natural& twiceMidpoint) {
    Natural left = digits, right = twiceMidpoint;
    left.ShiftLeft(UnitShift + 1);
    if (exponent >= 0) left.MultiplyByPowerOfTen(exponent);
    else right.MultiplyByPowerOfTen(-exponent);
    return left <=> right;
}

bool IsEven(double magnitude) { return (std::bit_cast<std::uint64_t>(magnitude) & 1) == 0; }

}  // namespace

Decimal ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    const std::size_t end = text.size();
    const auto digitRun = [&] {
        const std::size_t start = i;
        while (i < end && IsDigit(text[i])) ++i;
        return text.substr(start, i - start);
    };
    while (i < end && text[i] == ' ') ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view whole = digitRun();
    std::string_view fraction;
    bool point = false;
    if (i < end && text[i] == '.') {
        point = true;
        ++i;
        fraction = digitRun();
    }
    Decimal decimal;
    decimal.Digits.append(whole).append(fraction);

    const bool mantissa = !whole.empty() || point;
    std::int64_t exponent = 0;
    if (mantissa && i < end && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < end && (text[j] == '+' || text[j] == '-')) exponentNegative = text[j++] == '-';
        const std::size_t first = j;
        // Far beyond any digit count a text can have, a larger exponent no longer changes the outcome.
        constexpr std::int64_t ExponentCap = 1'000'000'000'000'000;
        for (; j < end && IsDigit(text[j]); ++j)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[j] - '0'), ExponentCap);
        if (j > first) {
            i = j;
            if (exponentNegative) exponent = -exponent;
        }
    }
    if (mantissa && i == end) {
        decimal.Exponent = exponent - static_cast<std::int64_t>(fraction.size());
        decimal.Negative = negative;
    }
    return decimal;
}

bool RoundsTo(const Decimal& decimal, bool overflow, double magnitude) {
    std::string_view digits = decimal.Digits;
    digits.remove_prefix(std::min(digits.size(), digits.find_first_not_of('0')));
    const auto n = static_cast<std::int64_t>(digits.size());
    // Quick verdicts far from the double range: D >= 10^309 overflows, D < 10^-324 rounds to zero.
    if (n == 0) return !overflow && magnitude == 0;
    if (n - 1 + decimal.Exponent >= 309) return overflow;
    if (n + decimal.Exponent <= -324) return !overflow && magnitude == 0;

    const Natural value = Natural::FromDigits(digits);
    const double largest = std::numeric_limits<double>::max();
    const Natural twoTo1024 = Natural(1).ShiftLeft(1024 + UnitShift);
    if (overflow) return std::is_gteq(CompareWithMidpoint(value, decimal.Exponent, Units(largest) + twoTo1024));

    const Natural units = Units(magnitude);
    const bool even = IsEven(magnitude);
    if (magnitude > 0) {
        const Natural below = Units(std::nextafter(magnitude, 0.0));
        const auto lower = CompareWithMidpoint(value, decimal.Exponent, units + below);
        if (std::is_lt(lower) || (std::is_eq(lower) && !even)) return false;
    }
    const double next = std::nextafter(magnitude, std::numeric_limits<double>::infinity());
    const Natural above = magnitude == largest ? twoTo1024 : Units(next);
    const auto upper = CompareWithMidpoint(value, decimal.Exponent, units + above);
    return std::is_lt(upper) || (std::is_eq(upper) && even);
}
