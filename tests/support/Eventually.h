#pragma once
// Waiting for an outcome of another thread in a test: polls until done() holds, and gives up only
// after a time-out generous enough for the slowest build (sanitizers, qemu), so no test depends
// on how fast the machine is.

#include <chrono>
#include <functional>
#include <thread>

namespace fz::testing {

inline bool eventually(const std::function<bool()>& done, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace fz::testing
