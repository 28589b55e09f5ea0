#include "tests/stress/CrashNote.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#define FRIZZET_SANITIZED 1
#endif

namespace fz::stress {
namespace {

char note[512];
std::atomic<size_t> noteLength{0};

void writeNote() {
  const size_t length = noteLength.load();
  if (length > 0) {
    ssize_t ignored = write(STDERR_FILENO, note, length);
    (void)ignored;
  }
}

void onFatalSignal(int number) {
  writeNote();
  signal(number, SIG_DFL);
  raise(number);
}

void install() {
  static const bool installed = [] {
#ifdef FRIZZET_SANITIZED
    // The sanitizers report crashes themselves and call this before they end the process;
    // an abort is not theirs.
    __sanitizer_set_death_callback(writeNote);
    signal(SIGABRT, onFatalSignal);
#else
    for (const int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(number, onFatalSignal);
#endif
    return true;
  }();
  (void)installed;
}

}  // namespace

void setCrashNote(const std::string& line) {
  install();
  noteLength.store(0);
  const size_t length = std::min(line.size(), sizeof note - 2);
  std::memcpy(note, line.data(), length);
  note[length] = '\n';
  noteLength.store(length + 1);
}

void clearCrashNote() { noteLength.store(0); }

}  // namespace fz::stress
