/*
 * Gives an exception's text and closes a text with a full stop where it needs one.
 */
#include "Message.h"

#include <new>

std::string MessageOf(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "Out of memory";
    return error.what();
}

std::string WithFullStop(std::string_view message) {
    std::string shown(message);
    // Compared unsigned: where char is signed, a UTF-8 byte above 127 would be negative and get no
    // stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') shown += '.';
    return shown;
}
