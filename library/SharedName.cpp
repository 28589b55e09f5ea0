#include "library/SharedName.h"

#include <algorithm>
#include <thread>

namespace fz {

// A sequence lock without fences: the bytes are stored with release and loaded with acquire, so
// a reader that sees any byte of a write in progress also sees the odd count that went before
// it when it reads the count again.
void SharedName::store(std::string_view text) noexcept {
  const size_t count = std::min(text.size(), kSharedNameCapacity);
  const uint32_t start = sequence.load(std::memory_order_relaxed);
  sequence.store(start + 1, std::memory_order_relaxed);
  for (size_t i = 0; i < count; ++i) bytes[i].store(text[i], std::memory_order_release);
  length.store(count, std::memory_order_release);
  sequence.store(start + 2, std::memory_order_release);
}

std::string SharedName::load() const {
  std::string copy;
  copy.reserve(kSharedNameCapacity);
  for (;;) {
    const uint32_t before = sequence.load(std::memory_order_acquire);
    if ((before & 1u) == 0) {
      const size_t count = std::min(length.load(std::memory_order_acquire), kSharedNameCapacity);
      copy.resize(count);
      for (size_t i = 0; i < count; ++i) copy[i] = bytes[i].load(std::memory_order_acquire);
      if (sequence.load(std::memory_order_relaxed) == before) return copy;
    }
    std::this_thread::yield();
  }
}

}  // namespace fz
