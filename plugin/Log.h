#pragma once

namespace drel {

// Writes "[plugin] ", the formatted text and a newline to standard error.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace drel
