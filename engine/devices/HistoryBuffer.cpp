#include <algorithm>
#include <cmath>

#include "engine/devices/Module.h"

namespace fz {

namespace {

// The sample held in the slot of position n: the slot holds the newest position written there
// (n itself, or one ring length earlier when n has not been written yet), and a position written
// before validFrom holds silence.
StereoSample slotAt(const HistoryBuffer& history, int64_t n) {
  const int64_t written = n < history.writePos ? n : n - (int64_t{history.mask} + 1);
  if (written < history.validFrom) return {0.0f, 0.0f};
  const size_t slot = static_cast<size_t>(n & history.mask);
  return {history.left[slot], history.right[slot]};
}

}  // namespace

StereoSample readHistory(const HistoryBuffer& history, double p) {
  if (history.mask < 1) return {0.0f, 0.0f};
  // A margin of a few slots keeps the interpolation clear of the slots written next.
  const double oldest = static_cast<double>(history.writePos - history.mask + 3);
  if (!(p >= oldest)) return {0.0f, 0.0f};
  const double newest = static_cast<double>(history.writePos - 1);
  if (p > newest) p = newest;
  const double whole = std::floor(p);
  const float f = static_cast<float>(p - whole);
  const int64_t i = static_cast<int64_t>(whole);
  const StereoSample a = slotAt(history, i);
  const StereoSample b = slotAt(history, i + 1);
  return {a.left + (b.left - a.left) * f, a.right + (b.right - a.right) * f};
}

void writeHistory(HistoryBuffer& history, const float* left, const float* right, int32_t count) {
  const int64_t length = int64_t{history.mask} + 1;
  int64_t position = history.writePos;
  history.writePos += count;
  // Of more samples than the ring holds only the last ones stay.
  const int64_t skipped = count > length ? count - length : 0;
  position += skipped;
  const auto kept = static_cast<size_t>(count - skipped);
  // In at most two runs: up to the end of the ring, then from its start.
  const auto start = static_cast<size_t>(position & history.mask);
  const size_t first = std::min(kept, static_cast<size_t>(length) - start);
  const auto firstRun = static_cast<int32_t>(first);
  copyStereo(left + skipped, right + skipped, history.left.data() + start, history.right.data() + start, firstRun);
  copyStereo(left + skipped + first, right + skipped + first, history.left.data(), history.right.data(),
             static_cast<int32_t>(kept) - firstRun);
}

int32_t ringLength(double samples) {
  const double whole = std::floor(samples);
  int32_t length = 1;
  while (length < whole && length < (1 << 30)) length <<= 1;
  return length;
}

void startDevice(Module& device, const HistoryBuffer& history, int32_t count, const DeviceContext& context) {
  device.historyStart = history.mask >= 1 ? history.writePos - count : 0;
  device.elapsed = 0;
  device.trigger(context);
}

void runDevice(Module& device, float* left, float* right, int32_t count, const DeviceContext& context,
               const HistoryBuffer& history) {
  device.process(left, right, count, context, history);
  device.elapsed += count;
}

}  // namespace fz
