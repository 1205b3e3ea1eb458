#pragma once
// How a fuzz target reports a broken property: the input, printed so that every byte can be read
// back, and an abort, which libFuzzer records as a crash with the input saved and which fails a replay.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace FuzzReport {

[[noreturn]] inline void Fail(const char* what, std::string_view text, const char* detail) {
    std::fprintf(stderr, "Property broken: %s%s%s\nInput (%zu bytes): \"", what, detail ? ": " : "",
                 detail ? detail : "", text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') std::fputc(byte, stderr);
        else std::fprintf(stderr, "\\x%02x", byte);
    }
    std::fputs("\"\n", stderr);
    std::abort();
}

}  // namespace FuzzReport
