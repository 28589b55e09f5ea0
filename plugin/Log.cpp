#include "plugin/Log.h"

#include <cstdarg>
#include <cstdio>

namespace drel {

void logMessage(const char* format, ...) {
  std::fputs("[plugin] ", stderr);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
}

}  // namespace drel
