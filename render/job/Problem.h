#pragma once
// How every part of the renderer says that something failed: it returns a Problem, none when all went
// well, else the one line that tells the user why, in UTF-8 as the scene's messages are. A value and
// not an exception, because most failures do not end the run: a frame not written, a drawing that
// stopped, a bad batch line are reported and the run goes on, some of them on the worker threads; the
// caller decides where it stands whether to go on and with which exit status. A result, where there
// is one, goes to a parameter beside it. [[nodiscard]], so that no failure goes unseen.

#include <QString>
#include <optional>
#include <string>
#include <utility>

#include "NameBytes.h"

class [[nodiscard]] Problem {
public:
    Problem() = default;  // none
    explicit Problem(std::string reason) : Reason(std::move(reason)) {}
    explicit Problem(const char* reason) : Reason(reason) {}
    // A file name in it keeps its bytes.
    explicit Problem(const QString& reason) : Reason(FileNameBytes(reason)) {}

    explicit operator bool() const { return Reason.has_value(); }
    // The reason; "" when there is none.
    std::string Text() const { return Reason.value_or(std::string()); }
    // The same reason after what it concerns: "line 7: reason", "frame 12: reason".
    Problem At(const std::string& where) const { return Problem(where + ": " + Text()); }

private:
    std::optional<std::string> Reason;
};
