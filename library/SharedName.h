#pragma once
// The name of the current program, written by one thread at a time and read by any without a
// lock: a writer never waits and never allocates, so the audio thread may write it too. A reader
// that meets a write in progress tries again. Names keep at most kSharedNameCapacity bytes, more
// than any text shows or the state chunk keeps.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fz {

constexpr size_t kSharedNameCapacity = 255;

class SharedName {
 public:
  explicit SharedName(std::string_view initial) { store(initial); }
  SharedName(const SharedName&) = delete;
  SharedName& operator=(const SharedName&) = delete;

  // Replaces the name with the first kSharedNameCapacity bytes of text. Writers take turns: the
  // caller makes sure no other write runs at the same time.
  void store(std::string_view text) noexcept;
  // A copy of the whole name.
  std::string load() const;

 private:
  // Odd while a write is in progress; every write moves it on by two.
  std::atomic<uint32_t> sequence{0};
  std::atomic<size_t> length{0};
  std::array<std::atomic<char>, kSharedNameCapacity> bytes{};
};

}  // namespace fz
