#pragma once
// The ordered parameter descriptors with one normalized value cell each. Cells are shared by the
// host's threads, the audio thread and the library worker without a lock: every cell is a relaxed
// atomic float that always holds a value within 0..1. The cells are one array; it grows only while
// the table is built, before any other thread can see it, and never moves afterwards.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "params/Parameter.h"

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

 private:
  std::vector<Parameter> descriptors;
  std::unique_ptr<std::atomic<float>[]> cells;
  size_t cellCapacity = 0;
  std::unordered_map<std::string, int32_t> indexById;
};
