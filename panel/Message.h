#pragma once
// How an error reads to the user, wherever it is shown: in the error box or on the renderer's
// standard error.

#include <QString>
#include <exception>

// The error's own message; running out of memory says so.
QString MessageOf(const std::exception& error);

// The message as the user reads it: a full stop is added unless it ends in "." or in a character
// that sorts before ".".
QString WithFullStop(const QString& message);
