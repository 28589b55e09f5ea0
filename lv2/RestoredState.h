#pragma once
// A state read by restore, on its way to the audio thread, which swaps it in between blocks; and
// the states it has swapped in, kept until a thread that may free memory takes them.

#include <array>
#include <atomic>
#include <memory>

#include "params/ParameterLayout.h"
#include "plugin/Plugin.h"

struct RestoredState {
  bool hasChunk = false;
  drel::ParsedChunk chunk;
  bool hasPortValues = false;
  std::array<float, kParameterCount> portValues{};
  RestoredState* nextRetired = nullptr;
};

// Lock-free: the audio thread retires, any other thread frees what has been retired.
class RetiredStates {
 public:
  RetiredStates() = default;
  ~RetiredStates() { freeAll(); }
  RetiredStates(const RetiredStates&) = delete;
  RetiredStates& operator=(const RetiredStates&) = delete;

  void retire(RestoredState* state) noexcept {
    state->nextRetired = head.load(std::memory_order_relaxed);
    while (
        !head.compare_exchange_weak(state->nextRetired, state, std::memory_order_release, std::memory_order_relaxed)) {
    }
  }
  void freeAll() {
    RestoredState* state = head.exchange(nullptr, std::memory_order_acquire);
    while (state != nullptr) {
      std::unique_ptr<RestoredState> owned(state);
      state = state->nextRetired;
    }
  }

 private:
  std::atomic<RestoredState*> head{nullptr};
};
