#pragma once
// From an edit box's text to a number. Malformed text is never an error: every text yields a defined
// number. Only the blank (character 32) is skipped, only ASCII 0-9 are digits, and the decimal point
// is "." whatever the locale. The text is UTF-8; no byte of another character can be mistaken for a
// blank, a sign, a digit or a point.

#include <cstdint>
#include <string_view>

// The nearest double; "Floating point overflow" for a value beyond the double range.
double ParseReal(std::string_view text);

std::int32_t ParseInteger(std::string_view text);
