#pragma once
// The one place where errors meet the user: an event handler's error ends it, and the message is
// shown in a modal error box titled with the application's title; the event loop then goes on.

#include <QString>
#include <exception>
#include <string_view>

#include "Message.h"

// The program file's name without its extension.
QString ApplicationTitle();

// The message as UTF-8, shown with its full stop.
void ShowErrorBox(std::string_view message);

// Runs an event handler; an error it raises ends it and is shown.
template <class Handler>
void ReportingErrors(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(MessageOf(error));
    }
}
