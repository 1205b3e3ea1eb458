/*
 * Turns exceptions into display text, reading what() as UTF-8.
 */
#include "Message.h"

#include <new>

QString MessageOf(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error)) return QStringLiteral("Out of memory");
    return QString::fromUtf8(error.what());
}

QString WithFullStop(const QString& message) {
    // "Failed" gains a full stop; "Failed!" does not, '!' (33) sorting below '.' (46).
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}
