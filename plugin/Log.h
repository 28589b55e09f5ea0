#pragma once

namespace drel {

// Where a plug-in's messages go: a host's log (write, handed the line without a line break), or
// standard error when write is null.
struct LogSink {
  void* context = nullptr;
  void (*write)(void* context, const char* line) = nullptr;
};

// Writes "[plugin] ", the formatted text and a newline to standard error.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The formatted text as one line to the sink: its host's log, or standard error as logMessage.
void logMessage(const LogSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace drel
