/*
 * Writes a double with std::to_chars, whose shortest form, at most 24 characters, fits the buffer.
 */
#include "Frame.h"

#include <charconv>

std::string ShortestText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
