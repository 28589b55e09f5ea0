#pragma once
// The number of threads of this process, as /proc/self/task lists them, and a wait until it is
// back at a number: a joined thread may stay listed for a moment after its join returned.

#include <chrono>
#include <filesystem>
#include <thread>

namespace fz::stress {

inline int threadCount() {
  int count = 0;
  std::error_code error;
  for (auto entry = std::filesystem::directory_iterator("/proc/self/task", error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    ++count;
  }
  return count;
}

// The thread count once it is at most expected, or what it still is after a generous time-out.
inline int threadCountSettledAt(int expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int count = threadCount();
  while (count > expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = threadCount();
  }
  return count;
}

// The thread count once it has not changed for a while (a thread that just ended may still be
// listed for a moment).
inline int threadCountWhenSteady() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int count = threadCount();
  for (int unchanged = 0; unchanged < 20 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int now = threadCount();
    unchanged = now == count ? unchanged + 1 : 0;
    count = now;
  }
  return count;
}

}  // namespace fz::stress
