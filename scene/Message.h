#pragma once
// How an error reads to the user, wherever it is shown: in the error box, on the renderer's standard
// error, in the page. Messages are UTF-8.

#include <exception>
#include <string>
#include <string_view>

// The error's own message; running out of memory says so.
std::string MessageOf(const std::exception& error);

// The message as the user reads it: a full stop is added unless it ends in "." or in a character
// that sorts before ".". A character beyond ASCII ends in a byte above "." in UTF-8, as it sorts above
// it.
std::string WithFullStop(std::string_view message);
