// ParseInteger on any bytes: it never fails, and its result is the value of the digits by the rules
// of the 32-bit reading, restated here as plainly as they read: digits are taken in while the value so
// far allows one more, a well-formed text gets its sign, and what lies beyond 32 bits wraps.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "Conversions.h"
#include "FuzzReport.h"

namespace {

int DigitValue(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (base == 16 && c >= 'A' && c <= 'F') value = c - 'A' + 10;
    else if (base == 16 && c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

std::int32_t Wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
}

std::int32_t Expected(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    int base = 10;
    std::int64_t limit = 214748364;  // the largest value that still takes one more digit in
    bool negative = false;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        limit = 0xFFFFFFF;
        ++i;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i++] == '-';
    }
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && DigitValue(text[i], base) >= 0 && value <= limit; ++i, ++digits)
        value = value * base + DigitValue(text[i], base);
    const bool wellFormed = digits > 0 && i == text.size();
    return Wrap(wellFormed && negative ? -value : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int32_t result = 0;
    try {
        result = ParseInteger(text);
    } catch (const std::exception& error) {
        FuzzReport::Fail("an error from ParseInteger", text, error.what());
    }
    const std::int32_t expected = Expected(text);
    if (result != expected)
        FuzzReport::Fail("not the value of the digits", text,
                         (std::to_string(result) + " instead of " + std::to_string(expected)).c_str());
    return 0;
}
