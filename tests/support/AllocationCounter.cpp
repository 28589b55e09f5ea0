#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdint>

namespace fz::testing {
namespace {

thread_local bool watching = false;
std::atomic<int64_t> allocationCount{0};
std::atomic<int64_t> releaseCount{0};
std::atomic<size_t> refusedBytes{SIZE_MAX};

}  // namespace

void watch(bool on) { watching = on; }
int64_t allocations() { return allocationCount.load(std::memory_order_relaxed); }
int64_t releases() { return releaseCount.load(std::memory_order_relaxed); }
void clear() {
  allocationCount.store(0, std::memory_order_relaxed);
  releaseCount.store(0, std::memory_order_relaxed);
}

void refuseFrom(size_t bytes) { refusedBytes.store(bytes, std::memory_order_relaxed); }
bool refused(size_t bytes) { return bytes >= refusedBytes.load(std::memory_order_relaxed); }

void noteAllocation() {
  if (watching) allocationCount.fetch_add(1, std::memory_order_relaxed);
}
void noteRelease(const volatile void* pointer) {
  if (watching && pointer != nullptr) releaseCount.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace fz::testing
