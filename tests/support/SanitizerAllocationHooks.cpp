// Under the sanitizers their runtime owns the allocation functions; it calls these hooks for
// every allocation and release in the process, the plug-in's included.

#include <cstddef>

#include "tests/support/AllocationCounter.h"

// Part of the sanitizer runtimes' interface; GCC installs no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*, size_t),
                                                         void (*onRelease)(const volatile void*));

namespace {

void onAllocation(const volatile void*, size_t) { fz::testing::noteAllocation(); }

[[maybe_unused]] const int installed =
    __sanitizer_install_malloc_and_free_hooks(onAllocation, fz::testing::noteRelease);

}  // namespace
