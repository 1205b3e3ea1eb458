#pragma once
// The one kind of error Ormelin raises: it carries the system's own message, ends the operation in
// progress and is shown by the central error box.

#include <stdexcept>

class SystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The messages the program's own operations can raise, exactly as the user reads them.
namespace Msg {
inline constexpr const char* DivisionByZero = "Floating point division by zero";
inline constexpr const char* InvalidOperation = "Invalid floating point operation";
inline constexpr const char* Overflow = "Floating point overflow";
inline constexpr const char* ScanLineOutOfRange = "Scan line index out of range";
}  // namespace Msg

// Out of line so that the hot paths only carry a call on their unlikely branch.
[[noreturn]] void Raise(const char* message);
