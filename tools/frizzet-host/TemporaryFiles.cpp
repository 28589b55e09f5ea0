#include "tools/frizzet-host/TemporaryFiles.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

// A render writes at most three outputs (audio, picture, preset).
std::array<std::atomic<const char*>, 8> remembered{};

constexpr std::array<int, 5> kHandledSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Only async-signal-safe calls: unlink, and the signal delivered again with its default action
// once the handler returns (SA_RESETHAND).
void removeAndEnd(int signal) {
  for (std::atomic<const char*>& slot : remembered)
    if (const char* path = slot.load()) unlink(path);
  raise(signal);
}

}  // namespace

void removeTemporaryFilesOnSignals() {
  for (const int signal : kHandledSignals) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigfillset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

int makeTemporaryFile(char* pattern, int& slot) {
  size_t free = 0;
  while (free < remembered.size() && remembered[free].load() != nullptr) ++free;
  if (free == remembered.size()) throw Failure("too many output files at once");
  sigset_t handled, before;
  sigemptyset(&handled);
  for (const int signal : kHandledSignals) sigaddset(&handled, signal);
  pthread_sigmask(SIG_BLOCK, &handled, &before);
  const int descriptor = mkstemp(pattern);
  const int error = errno;
  if (descriptor >= 0) remembered[free].store(pattern);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  slot = static_cast<int>(free);
  return descriptor;
}

void forgetTemporaryFile(int slot) { remembered[static_cast<size_t>(slot)].store(nullptr); }

}  // namespace fz::tool
