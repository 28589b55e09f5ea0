// Under the sanitizers their runtime owns the allocation functions; it calls these hooks for
// every allocation and release in the process, the plug-in's included.

#include <atomic>
#include <cstddef>

#include "tests/stress/AllocationCounter.h"

// Part of the sanitizer runtimes' interface; GCC installs no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*, size_t),
                                                          void (*onRelease)(const volatile void*));

namespace {

thread_local bool watching = false;
std::atomic<int64_t> allocationCount{0};
std::atomic<int64_t> releaseCount{0};

void onAllocation(const volatile void*, size_t) {
  if (watching) allocationCount.fetch_add(1, std::memory_order_relaxed);
}
void onRelease(const volatile void* pointer) {
  if (watching && pointer != nullptr) releaseCount.fetch_add(1, std::memory_order_relaxed);
}

const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;

}  // namespace

namespace allocationcount {
void watch(bool on) {
  (void)installed;
  watching = on;
}
int64_t allocations() { return allocationCount.load(std::memory_order_relaxed); }
int64_t releases() { return releaseCount.load(std::memory_order_relaxed); }
void clear() {
  allocationCount.store(0, std::memory_order_relaxed);
  releaseCount.store(0, std::memory_order_relaxed);
}
}  // namespace allocationcount
