#pragma once
// The ordered parameter descriptors with one normalized value cell each. Cells are shared by the
// host's threads, the audio thread and the library worker without a lock: every cell is a relaxed
// atomic float that always holds a value within 0..1. The cells are one array; it grows only while
// the table is built, before any other thread can see it, and never moves afterwards. Beside the
// cells, one flag per cell says it was stored since the audio thread last converted it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "params/Parameter.h"

namespace fz {

class ParameterTable {
 public:
  // Appends a copy of the descriptor with a cell holding its normalized default; returns its index.
  int32_t add(const Parameter& descriptor);

  int32_t count() const { return static_cast<int32_t>(descriptors.size()); }
  bool contains(int32_t index) const { return index >= 0 && index < count(); }
  const Parameter& descriptor(int32_t index) const { return descriptors[static_cast<size_t>(index)]; }
  // The index of the first parameter with exactly this id, or -1; constant time.
  int32_t indexOf(std::string_view id) const;

  // The cell's normalized value; 0 for an index outside the table.
  float normalized(int32_t index) const;
  // The cell's value mapped to its plain value; 0 for an index outside the table.
  float plain(int32_t index) const;
  // Stores clamp(value, 0, 1); ignored outside the table. A value that is not a finite number is
  // ignored too, so a cell can never hold NaN.
  void setNormalized(int32_t index, float value);
  // Stores toNormalized(plain); ignored outside the table. Only the cell changes: unlike
  // drel::Plugin::setPlain and ParameterValues::setPlain, nobody is told.
  void setPlain(int32_t index, float plainValue);

  // Writes plain(index) of every cell stored since the last call (of every cell at the first call)
  // into values[index], for the indices below valueCount; the other entries keep what they hold,
  // which is what converting them again would give. So the array holds the plain value of every
  // cell, as converting all of them would give, and a store made meanwhile is converted by the
  // next call. For one reader only, the audio thread, since it clears the flags; no lock, no
  // allocation.
  void convertChanged(float* values, int32_t valueCount);

 private:
  static constexpr int32_t kFlagBits = 32;
  // Marks the cell stored; the release pairs with convertChanged's acquire, so the value is seen
  // with its flag.
  void flagStored(int32_t index);

  std::vector<Parameter> descriptors;
  std::unique_ptr<std::atomic<float>[]> cells;
  // Bit index % 32 of word index / 32: the cell was stored and is not converted yet.
  std::unique_ptr<std::atomic<uint32_t>[]> storedFlags;
  // Bit w % 32 of word w / 32: word w of storedFlags may have bits set, so a block in which
  // nothing was stored reads one word.
  std::unique_ptr<std::atomic<uint32_t>[]> storedWords;
  size_t cellCapacity = 0;
  std::unordered_map<std::string, int32_t> indexById;
};

}  // namespace fz
