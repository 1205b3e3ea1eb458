/*
 * Turns a message into a thrown exception.
 */
#include "SystemError.h"

// The exception copies the text, which must not be null.
void Raise(const char* message) { throw SystemError(message); }
