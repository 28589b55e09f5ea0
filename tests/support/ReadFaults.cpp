#include "tests/support/ReadFaults.h"

#include <dlfcn.h>
#include <errno.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<bool> armed{false};
std::atomic<bool> holding{false};
std::atomic<long> held{0};

using ReadFunction = ssize_t (*)(int, void*, size_t);

ssize_t realRead(int fd, void* buffer, size_t count) {
  static const auto next = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  return next(fd, buffer, count);
}

bool named(int fd, const char* word) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return std::strstr(path, word) != nullptr;
}

bool midway(int fd) { return lseek(fd, 0, SEEK_CUR) > 0; }

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (!armed.load(std::memory_order_acquire)) return realRead(fd, buffer, count);
  using namespace fz::testing::readfaults;
  if (named(fd, kHeld) && holding.load(std::memory_order_acquire)) {
    held.fetch_add(1, std::memory_order_acq_rel);
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
    errno = EINTR;
    return -1;
  }
  if (named(fd, kFailing) && midway(fd)) {
    errno = EIO;
    return -1;
  }
  if (named(fd, kCut) && midway(fd)) return 0;
  if (named(fd, kEndless) && midway(fd)) {
    std::memset(buffer, ' ', count);
    return static_cast<ssize_t>(std::min<size_t>(count, SSIZE_MAX));
  }
  return realRead(fd, buffer, count);
}

namespace fz::testing::readfaults {

void arm(bool on) { armed.store(on, std::memory_order_release); }
void setHolding(bool on) { holding.store(on, std::memory_order_release); }
long heldReads() { return held.load(std::memory_order_acquire); }

}  // namespace fz::testing::readfaults
