#include "params/ParameterTable.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace fz {

namespace {

// A larger copy of an array of atomics, made while the table is built and no other thread sees it.
template <typename T>
std::unique_ptr<std::atomic<T>[]> grown(const std::unique_ptr<std::atomic<T>[]>& array, size_t size, size_t newSize) {
  auto larger = std::make_unique<std::atomic<T>[]>(newSize);
  for (size_t i = 0; i < size; ++i)
    larger[i].store(array[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
  return larger;
}

size_t wordsFor(size_t bits, size_t bitsPerWord) {
  return (bits + bitsPerWord - 1) / bitsPerWord;
}

}  // namespace

int32_t ParameterTable::add(const Parameter& descriptor) {
  const int32_t index = count();
  if (descriptors.size() == cellCapacity) {
    // Building the table: the values and their flags move into larger arrays.
    const size_t capacity = cellCapacity == 0 ? 64 : 2 * cellCapacity;
    cells = grown(cells, cellCapacity, capacity);
    const size_t flagWords = wordsFor(cellCapacity, kFlagBits);
    storedFlags = grown(storedFlags, flagWords, wordsFor(capacity, kFlagBits));
    storedWords =
        grown(storedWords, wordsFor(flagWords, kFlagBits), wordsFor(wordsFor(capacity, kFlagBits), kFlagBits));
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
  const auto flagWords = static_cast<int32_t>(wordsFor(static_cast<size_t>(count()), kFlagBits));
  const auto summaryWords = static_cast<int32_t>(wordsFor(static_cast<size_t>(flagWords), kFlagBits));
  for (int32_t s = 0; s < summaryWords; ++s) {
    std::atomic<uint32_t>& summary = storedWords[static_cast<size_t>(s)];
    if (summary.load(std::memory_order_relaxed) == 0) continue;
    for (uint32_t words = summary.exchange(0, std::memory_order_acquire); words != 0; words &= words - 1) {
      const int32_t w = s * kFlagBits + std::countr_zero(words);
      std::atomic<uint32_t>& flags = storedFlags[static_cast<size_t>(w)];
      for (uint32_t bits = flags.exchange(0, std::memory_order_acquire); bits != 0; bits &= bits - 1) {
        const int32_t index = w * kFlagBits + std::countr_zero(bits);
        if (index < valueCount) values[index] = plain(index);
      }
    }
  }
}

void ParameterTable::flagStored(int32_t index) {
  const int32_t w = index / kFlagBits;
  storedFlags[static_cast<size_t>(w)].fetch_or(uint32_t{1} << (index % kFlagBits), std::memory_order_release);
  // After the cell's flag, so that a reader that sees the word marked finds the flag set.
  storedWords[static_cast<size_t>(w / kFlagBits)].fetch_or(uint32_t{1} << (w % kFlagBits), std::memory_order_release);
}

}  // namespace fz
