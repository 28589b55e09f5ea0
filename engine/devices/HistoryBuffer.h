#pragma once
// The recent signal the devices that reach back into the past read from, and the sub-block
// helpers around it. The read is inline: the devices call it for every sample.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "math/Floor.h"

namespace fz {

// The engine runs the devices in sub-blocks of at most this many samples; the step clock decides
// at their boundaries.
constexpr int32_t kSubBlock = 32;

// Buffers that hold seconds of audio are sized for at most this rate; above it they hold
// proportionally less time, which every reader already treats as silence further back.
constexpr double kLargestBufferedRate = 384000.0;

inline double bufferedRate(double sampleRate) {
  return sampleRate < kLargestBufferedRate ? sampleRate : kLargestBufferedRate;
}

// The recent chain signal at a device's slot. Sample n lives at index n & mask. Samples written
// before validFrom read as silence: a reset moves validFrom instead of clearing the buffer.
struct HistoryBuffer {
  std::vector<float> left;
  std::vector<float> right;
  int64_t writePos = 0;
  int64_t validFrom = 0;
  int32_t mask = 0;  // length - 1; 0 while unallocated
};

struct StereoSample {
  float left;
  float right;
};

// The sample held in the slot of position n: the slot holds the newest position written there
// (n itself, or one ring length earlier when n has not been written yet), and a position written
// before validFrom holds silence.
inline StereoSample historySlot(const HistoryBuffer& history, int64_t n) {
  const int64_t written = n < history.writePos ? n : n - (int64_t{history.mask} + 1);
  if (written < history.validFrom) return {0.0f, 0.0f};
  const auto slot = static_cast<size_t>(n & history.mask);
  return {history.left[slot], history.right[slot]};
}

// Interpolated read at position p (same count as writePos): silence before the oldest valid
// sample, the newest sample at or beyond the newest.
inline StereoSample readHistory(const HistoryBuffer& history, double p) {
  if (history.mask < 1) return {0.0f, 0.0f};
  // A margin of a few slots keeps the interpolation clear of the slots written next.
  const auto oldest = static_cast<double>(history.writePos - history.mask + 3);
  if (!(p >= oldest)) return {0.0f, 0.0f};
  const auto newest = static_cast<double>(history.writePos - 1);
  if (p > newest) p = newest;
  const double whole = math::floor(p);
  const auto f = static_cast<float>(p - whole);
  const auto i = static_cast<int64_t>(whole);
  const StereoSample a = historySlot(history, i);
  const StereoSample b = historySlot(history, i + 1);
  return {a.left + (b.left - a.left) * f, a.right + (b.right - a.right) * f};
}

// Appends count samples of both channels to the history.
void writeHistory(HistoryBuffer& history, const float* left, const float* right, int32_t count);

// Copies count samples of both channels; source and destination do not overlap. A full
// sub-block, the usual case, has a length the compiler knows and copies in a few vector moves
// where a call of the library's copy would cost more than the copying. (Only memcpy is expanded
// so: std::copy_n becomes a call of memmove, which may overlap.)
inline void copyStereo(const float* fromLeft, const float* fromRight, float* toLeft, float* toRight, int32_t count) {
  if (count == kSubBlock) {
    std::memcpy(toLeft, fromLeft, sizeof(float) * kSubBlock);
    std::memcpy(toRight, fromRight, sizeof(float) * kSubBlock);
  } else {
    std::copy_n(fromLeft, count, toLeft);
    std::copy_n(fromRight, count, toRight);
  }
}

// The smallest power of two that holds the integer part of samples (at least 1, at most 2^30):
// the length of a ring buffer for that many samples.
int32_t ringLength(double samples);

}  // namespace fz
