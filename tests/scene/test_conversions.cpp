// From an edit box's text to a number: ParseReal and ParseInteger give a defined value for every text,
// only "Floating point overflow" escapes ParseReal, and the cut coordinate is the low 8 bits of the
// integer read.
#include <gtest/gtest.h>

#include <locale.h>
#include <bit>
#include <cfloat>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Conversions.h"
#include "SystemError.h"

namespace {

// The bits, so that -0 and +0 differ and every double compares exactly.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// A double as the reference data writes it: its 64 bits in 16 hex digits.
std::string RealOf(double value) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(Bits(value)));
    return hex;
}

// ParseReal's value the same way, or the message it raised.
std::string RealOf(const std::string& text) {
    try {
        return RealOf(ParseReal(text));
    } catch (const SystemError& error) {
        return error.what();
    }
}

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

TEST(Conversions, GiveTheValuesOfTheEditBoxExamples) {
    struct Case {
        const char* text;
        double real;
        std::int32_t integer;
        std::uint8_t cut;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"30", 30, 30, 30},
        {" 30", 30, 30, 30},
        {"30 ", 30, 30, 30},
        {"-30", -30, -30, 226},
        {"-30 ", 30, 30, 30},  // malformed: the digits without the sign
        {"- 30", 0, 0, 0},
        {"12.5", 12.5, 12, 12},
        {"12.5 ", 125, 12, 12},  // malformed: all mantissa digits, the point ignored
        {"12,5", 12, 12, 12},
        {".5", 0.5, 0, 0},
        {"1.5e1", 15, 1, 1},
        {"2.5e3x", 25, 2, 2},  // malformed: the exponent ignored too
        {"abc", 0, 0, 0},
        {"300", 300, 300, 44},
        {"-129", -129, -129, 127},
        {"$FF", 0, 255, 255},
        {"99999999999", 99999999999.0, 999999999, 255},  // the tenth digit is refused
        {"128", 128, 128, 128},
        {"128 ", 128, 128, 128},
        {"256", 256, 256, 0},
        {"-1", -1, -1, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(RealOf(c.real), RealOf(c.text));
        EXPECT_EQ(c.integer, ParseInteger(c.text));
        EXPECT_EQ(c.cut, static_cast<std::uint8_t>(ParseInteger(c.text)));
    }
}

TEST(Conversions, SkipOnlyTheBlankAndTakeOnlyAsciiDigitsAndPoint) {
    struct Case {
        std::string text;
        double real;
        std::int32_t integer;
    };
    const Case cases[] = {
        {"\t30", 0, 0},    // a tab is an ordinary character, not a blank
        {"30\t", 30, 30},  // ... so text after the number is malformed
        {"\xC2\xA0"
         "30",
         0, 0},  // nor is the no-break space a blank
        {"\n30", 0, 0},
        {"\xEF\xBC\x93\xEF\xBC\x90", 0, 0},  // full-width 3 0
        {"3\xEF\xBC\x90", 3, 3},             // 3, full-width 0
        {"\xD9\xA3\xD9\xA0", 0, 0},          // Arabic-Indic 3 0
        {"1\xD9\xAB"
         "5",
         1, 1},  // Arabic decimal separator
        {"12\xEF\xBC\x8E"
         "5",
         12, 12},  // full-width full stop
        {"1\xE2\x81\xBB"
         "5",
         1, 1},  // superscript minus is no sign
        {"\xE2\x88\x92"
         "5",
         0, 0},  // nor is the minus sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(RealOf(c.real), RealOf(c.text));
        EXPECT_EQ(c.integer, ParseInteger(c.text));
    }
}

TEST(ParseReal, ReadsSignMantissaAndExponentAndTakesTheDigitsOfMalformedText) {
    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {"+5", 5},
        {"5.", 5},
        {".", 0},
        {"-.5", -0.5},
        {"-0", -0.0},  // well-formed: the sign applies, also to zero
        {"-0 ", 0.0},  // malformed: no sign
        {"-", 0.0},
        {"+", 0.0},
        {"   ", 0.0},
        {"1.2.3", 12},  // the second point ends the number
        {"1 000", 1},
        {"0x10", 0},
        {"e5", 0},
        {"1E+2", 100},
        {"1e-2", 0.01},
        {"1e", 1},  // an "E" without digits
        {"1e+", 1},
        {"1e+-2", 1},
        {"-1e2x", 1},
        {"1e400x", 1},  // malformed, so no overflow: the exponent is ignored
        {"1.5e400 ", 15},
        {"0.1", 0x1.999999999999ap-4},
        {"0.3", 0x1.3333333333333p-2},
        {"2.5", 2.5},
        {"00000000000000000000000000030", 30},
        {"0.001e311", 0x1.1ccf385ebc8ap+1023},  // 1e308
        {"1000e305", 0x1.1ccf385ebc8ap+1023},
        {"1.7976931348623157e308", DBL_MAX},
        {"1.7976931348623158e308", DBL_MAX},  // just below the midpoint to 2^1024
        {"-1.7976931348623158e308", -DBL_MAX},
        // Tiny values underflow silently, to a denormal or to zero.
        {"4.9e-324", 0x1p-1074},
        {"3e-324", 0x1p-1074},
        {"2e-324", 0.0},
        {"-2e-324", -0.0},
        {"1e-320", 0x0.00000000007e8p-1022},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"1e-99999999999999999999", 0.0},
        {"0e99999999999999999999", 0.0},
        // Many digits still give the nearest double.
        {"1" + Repeat('0', 400) + "e-400", 1},
        {"0." + Repeat('0', 400) + "1", 0.0},
        {"1" + Repeat('0', 308) + "x", 0x1.1ccf385ebc8ap+1023},  // malformed: the digits, 1e308
        {"1." + Repeat('0', 308) + "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text.substr(0, 40) + "\"");
        EXPECT_EQ(RealOf(c.value), RealOf(c.text));
    }
}

TEST(ParseReal, RaisesOverflowBeyondTheDoubleRangeAlsoForMalformedText) {
    const std::string cases[] = {
        "1e400",
        "-1e400",
        "1.7976931348623159e308",
        "1.797693134862315808e308",  // just above the midpoint between DBL_MAX and 2^1024
        "1e309",
        "1e5120",
        "1e99999999999999999999",
        "0.000000001e318",
        "1" + Repeat('0', 309),
        "1" + Repeat('0', 309) + "x",  // malformed, but its digits alone are beyond the range
        "-1" + Repeat('9', 320) + " ",
        "." + Repeat('9', 400) + ".",  // malformed: the point is ignored, the digits are not
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE("text \"" + text.substr(0, 40) + "\"");
        EXPECT_EQ(Msg::Overflow, RealOf(text));
    }
}

TEST(ParseInteger, KeepsThe32BitRangeWithItsWrapAndRefusedDigits) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},  // beyond the range: its 32-bit wrap
        {"2147483649", -2147483647},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MAX},
        {"2147483650", 214748365},   // 214748365 exceeds the limit: the tenth digit is refused
        {"-2147483650", 214748365},  // ... malformed, so without the sign
        {"4294967295", 429496729},
        {"21474836470", INT32_MAX},   // the eleventh digit is refused
        {"-21474836480", INT32_MIN},  // 2147483648 without the sign, as 32 bits
        {"0000000000002147483647", INT32_MAX},
        {"+30", 30},
        {"+", 0},
        {"-", 0},
        {"--5", 0},
        {"+-5", 0},
        {"5-", 5},
        {"1e5", 1},
        {"$FFFFFFFF", -1},
        {"$ffffffff", -1},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"$100000000", 0x10000000},  // the ninth digit is refused
        {"$FFFFFFFFF", -1},
        {"$0000000000FF", 255},
        {" $FF", 255},
        {"$FF ", 255},
        {"$fG", 15},
        {"$", 0},
        {"$ FF", 0},
        {"-$FF", 0},  // no sign before the "$"
        {"+$FF", 0},
        {"$-1", 0},
        {"FF", 0},
        {"0x1F", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(c.value, ParseInteger(c.text));
    }
}

// The process's locale follows the user's environment (the application object sets it from there), so
// a comma-decimal locale must not change what "." and "," mean.
TEST(ParseReal, TakesThePointWhateverTheLocale) {
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",       "fr_FR.UTF-8", "fr_FR.utf8",
                                "nl_NL.UTF-8", "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "pt_BR.UTF-8"};
    const auto check = [] {
        EXPECT_EQ(RealOf(12.5), RealOf("12.5"));
        EXPECT_EQ(RealOf(12.0), RealOf("12,5"));
        EXPECT_EQ(RealOf(15.0), RealOf("1.5e1"));
        EXPECT_EQ(RealOf(0x1.999999999999ap-4), RealOf("0.1"));
        EXPECT_EQ(RealOf(0x1p-1074), RealOf("4.9e-324"));
        EXPECT_EQ(12, ParseInteger("12,5"));
    };

    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            found = name;
            break;
        }
    }
    if (!found) {
        std::setlocale(LC_ALL, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed (see locale -a)";
    }
    {
        SCOPED_TRACE(std::string("process locale ") + found);
        check();
    }
    std::setlocale(LC_ALL, saved.c_str());

    // The same as the calling thread's own locale.
    const locale_t comma = newlocale(LC_NUMERIC_MASK, found, static_cast<locale_t>(nullptr));
    ASSERT_NE(static_cast<locale_t>(nullptr), comma);
    const locale_t previous = uselocale(comma);
    {
        SCOPED_TRACE(std::string("thread locale ") + found);
        check();
    }
    uselocale(previous);
    freelocale(comma);
}

// A collection of decimal texts with the doubles that a correctly rounded conversion gives.
TEST(ParseReal, MatchesTheReferenceDataBitForBit) {
    std::ifstream file(ORMELIN_TEST_DATA "/parse-real-sample.tsv");
    ASSERT_TRUE(file) << "cannot read " ORMELIN_TEST_DATA "/parse-real-sample.tsv";
    int lines = 0, mismatches = 0;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string text, expected;
        ASSERT_TRUE(std::getline(fields, text, '\t') && std::getline(fields, expected, '\t')) << line;
        ++lines;
        const std::string actual = RealOf(text);
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << "line " << lines << ": \"" << text.substr(0, 80) << "\" gives " << actual << ", expected "
                          << expected;
    }
    EXPECT_EQ(0, mismatches) << "of " << lines << " lines";
    EXPECT_GT(lines, 0);
}

}  // namespace
