#include "library/StopSignal.h"

#include <time.h>

namespace fz {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

timespec monotonicDeadline(int64_t nanoseconds) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t total = static_cast<int64_t>(now.tv_nsec) + nanoseconds;
  timespec deadline{};
  deadline.tv_sec = now.tv_sec + static_cast<time_t>(total / kNanosecondsPerSecond);
  deadline.tv_nsec = static_cast<long>(total % kNanosecondsPerSecond);
  return deadline;
}

}  // namespace

// A condition variable on the monotonic clock, so that a change of the wall clock neither
// stretches nor cuts a pause.
StopSignal::StopSignal() {
  pthread_mutex_init(&mutex, nullptr);
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&wake, &attributes);
  pthread_condattr_destroy(&attributes);
}

StopSignal::~StopSignal() {
  pthread_cond_destroy(&wake);
  pthread_mutex_destroy(&mutex);
}

void StopSignal::request() {
  pthread_mutex_lock(&mutex);
  stopRequested.store(true, std::memory_order_release);
  pthread_cond_broadcast(&wake);
  pthread_mutex_unlock(&mutex);
}

bool StopSignal::pauseUnlessStopped(int64_t nanoseconds) {
  const timespec deadline = monotonicDeadline(nanoseconds);
  pthread_mutex_lock(&mutex);
  // Spurious and signal-interrupted wake-ups go back to waiting until the deadline.
  while (!requested()) {
    if (pthread_cond_timedwait(&wake, &mutex, &deadline) != 0) break;
  }
  pthread_mutex_unlock(&mutex);
  return requested();
}

}  // namespace fz
