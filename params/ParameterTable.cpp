#include "params/ParameterTable.h"

#include <algorithm>
#include <bit>
#include <cmath>

int32_t ParameterTable::add(const Parameter& descriptor) {
  const int32_t index = count();
  if (descriptors.size() == cellCapacity) {
    // Building the table: the values move into a larger array.
    const size_t capacity = cellCapacity == 0 ? 64 : 2 * cellCapacity;
    auto larger = std::make_unique<std::atomic<float>[]>(capacity);
    for (size_t i = 0; i < descriptors.size(); ++i)
      larger[i].store(cells[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    cells = std::move(larger);
    auto largerFlags = std::make_unique<std::atomic<uint32_t>[]>(capacity / kFlagBits);
    for (size_t w = 0; w < cellCapacity / kFlagBits; ++w)
      largerFlags[w].store(storedFlags[w].load(std::memory_order_relaxed), std::memory_order_relaxed);
    storedFlags = std::move(largerFlags);
    cellCapacity = capacity;
  }
  descriptors.push_back(descriptor);
  cells[static_cast<size_t>(index)].store(descriptor.toNormalized(descriptor.defaultValue), std::memory_order_relaxed);
  flagStored(index);
  indexById.emplace(descriptor.id, index);  // a repeated id keeps its first index
  return index;
}

int32_t ParameterTable::indexOf(std::string_view id) const {
  const auto found = indexById.find(std::string(id));
  return found == indexById.end() ? -1 : found->second;
}

float ParameterTable::normalized(int32_t index) const {
  if (!contains(index)) return 0.0f;
  return cells[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

float ParameterTable::plain(int32_t index) const {
  if (!contains(index)) return 0.0f;
  return descriptor(index).fromNormalized(normalized(index));
}

void ParameterTable::setNormalized(int32_t index, float value) {
  if (!contains(index) || !std::isfinite(value)) return;
  cells[static_cast<size_t>(index)].store(std::clamp(value, 0.0f, 1.0f), std::memory_order_relaxed);
  flagStored(index);
}

void ParameterTable::setPlain(int32_t index, float plainValue) {
  if (!contains(index) || !std::isfinite(plainValue)) return;
  setNormalized(index, descriptor(index).toNormalized(plainValue));
}

void ParameterTable::convertChanged(float* values, int32_t valueCount) {
  const int32_t words = (count() + kFlagBits - 1) / kFlagBits;
  for (int32_t w = 0; w < words; ++w) {
    std::atomic<uint32_t>& word = storedFlags[static_cast<size_t>(w)];
    if (word.load(std::memory_order_relaxed) == 0) continue;
    for (uint32_t bits = word.exchange(0, std::memory_order_acquire); bits != 0; bits &= bits - 1) {
      const int32_t index = w * kFlagBits + std::countr_zero(bits);
      if (index < valueCount) values[index] = plain(index);
    }
  }
}

void ParameterTable::flagStored(int32_t index) {
  const auto bit = uint32_t{1} << (index % kFlagBits);
  storedFlags[static_cast<size_t>(index / kFlagBits)].fetch_or(bit, std::memory_order_release);
}
