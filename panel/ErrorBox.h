#pragma once
// The one place where errors meet the user: an event handler's error ends it, and the message is
// shown in a modal error box titled with the application's title; the event loop then goes on.

#include <QString>
#include <exception>
#include <new>

// The message as the box shows it: a full stop is added unless it ends in "." or in a character that
// sorts before ".".
QString WithFullStop(const QString& message);

// The program file's name without its extension.
QString ApplicationTitle();

void ShowErrorBox(const QString& message);

// Runs an event handler; an error it raises ends it and is shown.
template <class Handler>
void ReportingErrors(Handler&& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ShowErrorBox(QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
}
