#pragma once
// A state read by restore, on its way to the audio thread, which swaps it in between blocks; the
// one state waiting for its worker response; and the states the audio thread has swapped in, kept
// until a thread that may free memory takes them.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "params/ParameterLayout.h"
#include "plugin/Plugin.h"

namespace drel::lv2 {

struct RestoredState {
  bool hasChunk = false;
  drel::ParsedChunk chunk;
  bool hasPortValues = false;
  std::array<float, fz::kParameterCount> portValues{};
  size_t portValuesStored = 0;  // the ports the state held; the others keep the values seen
  uint32_t request = 0;         // the worker request that carries it to the audio thread
  RestoredState* nextRetired = nullptr;

  // Takes from an earlier state that never reached the audio thread what this later one leaves as
  // it is, so that the two restores add up as if both had been applied in turn.
  void keepFrom(RestoredState&& earlier) {
    if (earlier.hasChunk) {
      if (!hasChunk) {
        chunk = std::move(earlier.chunk);
        hasChunk = true;
      } else {
        std::vector<bool> mine(fz::kParameterCount, false);
        for (const auto& cell : chunk.cells) mine[static_cast<size_t>(cell.first)] = true;
        for (const auto& cell : earlier.chunk.cells) {
          if (!mine[static_cast<size_t>(cell.first)]) chunk.cells.push_back(cell);
        }
        if (chunk.ownBlock.empty()) chunk.ownBlock = std::move(earlier.chunk.ownBlock);
      }
    }
    if (earlier.hasPortValues) {
      if (!hasPortValues) portValuesStored = 0;
      std::copy(earlier.portValues.begin() + static_cast<std::ptrdiff_t>(portValuesStored), earlier.portValues.end(),
                portValues.begin() + static_cast<std::ptrdiff_t>(portValuesStored));
      portValuesStored = std::max(portValuesStored, earlier.portValuesStored);
      hasPortValues = true;
    }
  }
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

// The restored state waiting for the worker's response to its request. Only the response to that
// request takes it to the audio thread; any other response (a repeated or stray one) finds nothing
// to take. A state whose response never comes is taken by the next restore, by deactivate or
// freed with the instance.
class PendingRestore {
 public:
  PendingRestore() = default;
  ~PendingRestore() { delete waiting.load(std::memory_order_acquire); }
  PendingRestore(const PendingRestore&) = delete;
  PendingRestore& operator=(const PendingRestore&) = delete;

  // Any thread but the audio thread: the state waiting until now, if any.
  std::unique_ptr<RestoredState> takeWaiting() {
    return std::unique_ptr<RestoredState>(waiting.exchange(nullptr, std::memory_order_acq_rel));
  }
  // Any thread but the audio thread; nothing may be waiting (takeWaiting first).
  void wait(std::unique_ptr<RestoredState> state) { waiting.store(state.release(), std::memory_order_release); }
  // Takes back the state of a request that could not be sent; null if another took its place.
  std::unique_ptr<RestoredState> withdraw(uint32_t request) {
    RestoredState* expected = waiting.load(std::memory_order_acquire);
    if (expected == nullptr || expected->request != request) return nullptr;
    if (!waiting.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) return nullptr;
    return std::unique_ptr<RestoredState>(expected);
  }

  // The audio thread, answering request: the state it carries, or null. The caller swaps it in
  // and retires it.
  RestoredState* answer(uint32_t request, RetiredStates& retired) noexcept {
    RestoredState* state = waiting.exchange(nullptr, std::memory_order_acq_rel);
    if (state == nullptr || state->request == request) return state;
    // An answer to an earlier request: the state waits on for its own, unless a restore replaced
    // it meanwhile, which made it stale.
    RestoredState* none = nullptr;
    if (!waiting.compare_exchange_strong(none, state, std::memory_order_acq_rel)) retired.retire(state);
    return nullptr;
  }

 private:
  std::atomic<RestoredState*> waiting{nullptr};
};

}  // namespace drel::lv2
