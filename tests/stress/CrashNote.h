#pragma once
// A line written to standard error should the process die while it is set: a crash, an abort or
// a sanitizer report. The stress runs set it to the reproduction of the round in progress.

#include <string>

namespace fz::stress {

void setCrashNote(const std::string& line);
void clearCrashNote();

}  // namespace fz::stress
