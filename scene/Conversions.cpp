#include "Conversions.h"

#include <locale.h>  // NOLINT(modernize-deprecated-headers): newlocale is POSIX
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "SystemError.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Every conversion of decimal text to double goes through the C library's correctly rounded one,
// in the C locale whatever the process's locale is.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

// The nearest double to digits * 10^exponent, with the sign; digits are ASCII 0-9, maybe many.
double DecimalToDouble(std::string_view digits, long long exponent, bool negative) {
    const auto first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return negative ? -0.0 : 0.0;
    digits.remove_prefix(first);
    // digits * 10^exponent lies in [10^(n-1+exponent), 10^(n+exponent)), n the number of digits.
    const long long n = static_cast<long long>(digits.size());
    if (n - 1 + exponent > 308) Raise(Msg::Overflow);
    if (n + exponent < -400) return negative ? -0.0 : 0.0;  // below half the smallest denormal

    std::string text;
    text.reserve(digits.size() + 24);
    if (negative) text += '-';
    text.append(digits);
    text += 'e';
    text += std::to_string(exponent);
    errno = 0;
    const double value = strtod_l(text.c_str(), nullptr, CLocale());
    if (std::isinf(value)) Raise(Msg::Overflow);
    return value;  // an underflow (ERANGE with a denormal or zero) passes silently
}

}  // namespace

double ParseReal(std::string_view text) {
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end && text[i] == ' ') ++i;

    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    std::string digits;  // the mantissa's digits, before and after the point, as one whole number
    long long fractionDigits = 0;
    bool anyDigit = false, point = false;
    while (i < end && IsDigit(text[i])) digits += text[i++], anyDigit = true;
    if (i < end && text[i] == '.') {
        point = true;
        ++i;
        while (i < end && IsDigit(text[i])) digits += text[i++], ++fractionDigits, anyDigit = true;
    }

    long long exponent = 0;
    bool wellFormed = anyDigit || point;
    if (wellFormed && i < end && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < end && (text[j] == '+' || text[j] == '-')) exponentNegative = text[j++] == '-';
        if (j < end && IsDigit(text[j])) {
            // Past a billion the exponent already carries any mantissa far beyond either end.
            while (j < end && IsDigit(text[j])) {
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j] - '0');
                ++j;
            }
            if (exponentNegative) exponent = -exponent;
            i = j;
        } else {
            wellFormed = false;  // an "E" without digits
        }
    }
    if (i != end) wellFormed = false;

    if (!wellFormed) return DecimalToDouble(digits, 0, false);
    return DecimalToDouble(digits, exponent - fractionDigits, negative);
}

std::int32_t ParseInteger(std::string_view text) {
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end && text[i] == ' ') ++i;

    if (i < end && text[i] == '$') {
        ++i;
        // Well-formed or not, the result is the value of the digits taken in: the 32-bit pattern.
        std::uint32_t value = 0;
        for (; i < end; ++i) {
            const int digit = HexValue(text[i]);
            if (digit < 0 || value > 0xFFFFFFFu) break;
            value = value << 4 | static_cast<std::uint32_t>(digit);
        }
        return static_cast<std::int32_t>(value);
    }

    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    bool anyDigit = false;
    for (; i < end && IsDigit(text[i]); ++i) {
        if (value > 214748364) return static_cast<std::int32_t>(value);  // refused: malformed, no sign
        value = value * 10 + (text[i] - '0');
        anyDigit = true;
    }
    if (i != end || !anyDigit) return static_cast<std::int32_t>(value);  // malformed: the digits, no sign
    // Beyond the 32-bit range is malformed too, and keeps its two's-complement wrap.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? -value : value));
}
