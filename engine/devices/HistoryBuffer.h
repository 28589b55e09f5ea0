#pragma once
// The recent signal the devices that reach back into the past read from, and the sub-block
// helpers around it. The reader is inline: the devices call it for every sample.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "math/Floor.h"

#if defined(__arm__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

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

// Interpolated reads from a history during one sub-block. The bounds and the ring position are
// worked out once from writePos, and a read converts between double and 32-bit offsets from
// writePos only: converting a 64-bit integer is a library call on ARMv7. Every read is the same
// as working it out from the 64-bit positions: positions and their offsets below 2^53 are exact
// in double, and offsets stay within one ring length (at most 2^30) of writePos.
class HistoryReader {
 public:
  explicit HistoryReader(const HistoryBuffer& history)
      : left_(history.left.data()),
        right_(history.right.data()),
        mask_(history.mask),
        writeSlot_(static_cast<int32_t>(history.writePos & history.mask)),
        // A margin of a few slots keeps the interpolation clear of the slots written next.
        oldest_(static_cast<double>(history.writePos - history.mask + 3)),
        newest_(static_cast<double>(history.writePos - 1)),
        writePos_(static_cast<double>(history.writePos)),
        validOffset_(
            static_cast<int32_t>(std::clamp<int64_t>(history.validFrom - history.writePos, -kFarOffset, kFarOffset))) {}

  // The read at position p (same count as writePos): silence before the oldest valid sample, the
  // newest sample at or beyond the newest.
  StereoSample read(double p) const {
    if (mask_ < 1) return {0.0f, 0.0f};
    if (!(p >= oldest_)) return {0.0f, 0.0f};
    if (p > newest_) p = newest_;
    const double whole = math::floor(p);
    const auto f = static_cast<float>(p - whole);
    const auto offset = static_cast<int32_t>(whole - writePos_);  // -(mask - 3) .. -1
    const StereoSample a = slot(offset, offset);
    // The slot after the newest sample still holds the sample one ring length before it.
    const StereoSample b = slot(offset + 1, offset + 1 < 0 ? offset + 1 : offset + 1 - (mask_ + 1));
    return {a.left + (b.left - a.left) * f, a.right + (b.right - a.right) * f};
  }

 private:
  // Beyond any offset a read reaches (a ring is at most 2^30 long): clamping to it keeps every
  // comparison with validFrom as it was.
  static constexpr int64_t kFarOffset = 2147483647;

  // The sample of the slot at offset from writePos, written at writtenOffset from writePos;
  // written before validFrom, it holds silence.
  StereoSample slot(int32_t offset, int32_t writtenOffset) const {
    if (writtenOffset < validOffset_) return {0.0f, 0.0f};
    const auto index = static_cast<size_t>((writeSlot_ + offset) & mask_);
    return {left_[index], right_[index]};
  }

  const float* left_;
  const float* right_;
  int32_t mask_;
  int32_t writeSlot_;  // the slot writePos will be written to
  double oldest_;
  double newest_;
  double writePos_;
  int32_t validOffset_;  // validFrom - writePos
};

// Copies count samples of both channels; source and destination do not overlap. A full
// sub-block, the usual case, has a length the compiler knows and copies in a few vector moves
// where a call of the library's copy would cost more than the copying. (Only memcpy is expanded
// so: std::copy_n becomes a call of memmove, which may overlap. GCC calls memcpy on ARMv7 even
// for a known length, so there the moves are written out in NEON.)
inline void copyStereo(const float* fromLeft, const float* fromRight, float* toLeft, float* toRight, int32_t count) {
  if (count == kSubBlock) {
#if defined(__arm__) && defined(__ARM_NEON)
    for (int32_t i = 0; i < kSubBlock; i += 4) {
      vst1q_f32(toLeft + i, vld1q_f32(fromLeft + i));
      vst1q_f32(toRight + i, vld1q_f32(fromRight + i));
    }
#else
    std::memcpy(toLeft, fromLeft, sizeof(float) * kSubBlock);
    std::memcpy(toRight, fromRight, sizeof(float) * kSubBlock);
#endif
  } else {
    std::copy_n(fromLeft, count, toLeft);
    std::copy_n(fromRight, count, toRight);
  }
}

// Appends count samples of both channels to the history, where they wrap around the ring or do
// not fill a sub-block.
void writeHistoryInRuns(HistoryBuffer& history, const float* left, const float* right, int32_t count);

// Appends count samples of both channels to the history. Inline for the usual case, a full
// sub-block that does not wrap: every device that reads the past writes every sub-block.
inline void writeHistory(HistoryBuffer& history, const float* left, const float* right, int32_t count) {
  const int32_t start = static_cast<int32_t>(history.writePos) & history.mask;
  if (count == kSubBlock && start <= history.mask + 1 - kSubBlock) {
    copyStereo(left, right, history.left.data() + start, history.right.data() + start, kSubBlock);
    history.writePos += kSubBlock;
    return;
  }
  writeHistoryInRuns(history, left, right, count);
}

// The smallest power of two that holds the integer part of samples (at least 1, at most 2^30):
// the length of a ring buffer for that many samples.
int32_t ringLength(double samples);

}  // namespace fz
