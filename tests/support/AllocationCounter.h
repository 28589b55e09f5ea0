#pragma once
// Counts the allocations and releases made by one thread while it watches, for the checks that
// the audio path allocates nothing. Plain builds replace the allocation functions; sanitizer
// builds, whose runtimes own those functions, count through the runtime's allocation hooks.

#include <cstddef>
#include <cstdint>

namespace fz::testing {

// Starts or stops counting on the calling thread.
void watch(bool on);
int64_t allocations();
int64_t releases();
void clear();

// From now on, operator new fails (std::bad_alloc) for this many bytes or more, on any thread, as
// on a machine out of memory; SIZE_MAX refuses nothing again. Only where the allocation
// functions are replaced (plain builds).
void refuseFrom(size_t bytes);
bool refused(size_t bytes);

// Called by the allocation functions or the hooks for every call on any thread.
void noteAllocation();
void noteRelease(const volatile void* pointer);

// Watches the calling thread for the life of the object.
class Watching {
 public:
  Watching() { watch(true); }
  ~Watching() { watch(false); }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;
};

}  // namespace fz::testing
