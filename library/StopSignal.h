#pragma once
// A stop request for a thread that pauses between passes: the request wakes a pause at once, so
// stopping never waits out a whole pause.

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace fz {

class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void request();
  bool requested() const { return stopRequested.load(std::memory_order_acquire); }

  // Pauses for the given time on the monotonic clock, resuming after interruptions for the time
  // that remains; returns early when a stop is requested. True when a stop has been requested.
  bool pauseUnlessStopped(int64_t nanoseconds);

 private:
  std::atomic<bool> stopRequested{false};
  pthread_mutex_t mutex;
  pthread_cond_t wake;
};

}  // namespace fz
