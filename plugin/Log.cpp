#include "plugin/Log.h"

#include <cstdarg>
#include <cstdio>

namespace drel {

namespace {

void writeToStandardError(const char* format, va_list arguments) {
  std::fputs("[plugin] ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
}

}  // namespace

void logMessage(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  writeToStandardError(format, arguments);
  va_end(arguments);
}

void logMessage(const LogSink& sink, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  if (sink.write == nullptr) {
    writeToStandardError(format, arguments);
  } else {
    // A message longer than this is cut: the plug-in's lines are short.
    char line[1024];
    std::vsnprintf(line, sizeof line, format, arguments);
    sink.write(sink.context, line);
  }
  va_end(arguments);
}

}  // namespace drel
