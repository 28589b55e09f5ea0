#pragma once
// The recent signal the devices that reach back into the past read from, and the sub-block
// helpers around it. The reader is inline: the devices call it for every sample.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "math/Floor.h"

#if defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace fz {

// The engine runs the devices in sub-blocks of at most this many samples; the step clock decides
// at their boundaries.
constexpr int32_t kSubBlock = 32;

// static_cast<double>(x) without a library call: ARMv7 converts only 32-bit integers, and a 64-bit
// conversion per device call adds up. Both halves convert exactly and their sum is x, rounded once.
inline double positionAsDouble(int64_t x) {
#if defined(__arm__)
  return static_cast<double>(static_cast<int32_t>(x >> 32)) * 4294967296.0 +
         static_cast<double>(static_cast<uint32_t>(x));
#else
  return static_cast<double>(x);
#endif
}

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
        oldest_(positionAsDouble(history.writePos - history.mask + 3)),
        newest_(positionAsDouble(history.writePos - 1)),
        writePos_(positionAsDouble(history.writePos)),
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

  // From this position up to the newest sample, reads are valid and within the ring and need
  // none of read()'s checks (readWithin); infinity while the history is unallocated.
  double uncheckedFrom() const {
    const double validFrom = writePos_ + static_cast<double>(validOffset_);  // whole numbers: exact
    if (mask_ < 1) return std::numeric_limits<double>::infinity();
    return oldest_ > validFrom ? oldest_ : validFrom;
  }
  // Reads short of this position need no checks for the newest sample.
  double newest() const { return newest_; }
  // read(p) for p from uncheckedFrom() on and short of newest().
  StereoSample readWithin(double p) const {
    const double whole = math::floor(p);
    const auto f = static_cast<float>(p - whole);
    const auto index = static_cast<size_t>((writeSlot_ + static_cast<int32_t>(whole - writePos_)) & mask_);
    const auto next = (index + 1) & static_cast<size_t>(mask_);
    return {left_[index] + (left_[next] - left_[index]) * f, right_[index] + (right_[next] - right_[index]) * f};
  }

  // The reads at base + (first + i) for i below count, first a whole number: read() of each. Reads
  // that are all valid, not beyond the newest sample and exactly one sample apart, the usual case,
  // are one interpolation over consecutive slots.
  void readRun(double base, double first, int32_t count, float* left, float* right) const {
    if (!readSteadily(base, first, count, left, right)) {
      for (int32_t i = 0; i < count; ++i) {
        const StereoSample x = read(base + (first + i));
        left[i] = x.left;
        right[i] = x.right;
      }
    }
  }

  // The reads at positions[i] for i below count: read() of each. Reads that are all valid, not
  // beyond the newest sample and exactly one sample apart, rising or falling, are worked out from
  // consecutive slots.
  void readPositions(const double* positions, int32_t count, float* left, float* right) const {
    if (readPositionsSteadily(positions, count, left, right)) return;
    for (int32_t i = 0; i < count; ++i) {
      const StereoSample x = read(positions[i]);
      left[i] = x.left;
      right[i] = x.right;
    }
  }

 private:
  bool readPositionsSteadily(const double* positions, int32_t count, float* left, float* right) const {
    if (mask_ < 1 || count < 1) return false;
    const double p = positions[0];
    const int32_t step = positions[count - 1] < p ? -1 : 1;
    const double whole = math::floor(p);
    const double fraction = p - whole;
    // Every read one whole sample on from the one before, with the same fraction (and so the same
    // whole part and weight as read() finds); then the two ends bound them all.
    bool steady = true;
    for (int32_t i = 0; i < count; ++i) steady &= positions[i] - (whole + step * i) == fraction;
    const double lowest = step > 0 ? p : positions[count - 1];
    const double highest = step > 0 ? positions[count - 1] : p;
    if (!steady || !(lowest >= oldest_) || !(highest <= newest_)) return false;
    const auto lowestOffset = static_cast<int32_t>(math::floor(lowest) - writePos_);
    if (lowestOffset < validOffset_) return false;  // the later slots are valid when the first is
    const auto lowestSlot = static_cast<int32_t>((writeSlot_ + lowestOffset) & mask_);
    if (lowestSlot + count + 1 > mask_ + 1) return false;  // wraps around the ring's end
    const float f = static_cast<float>(fraction);
    const float* const l = left_ + lowestSlot;
    const float* const r = right_ + lowestSlot;
    if (step > 0) {
      for (int32_t i = 0; i < count; ++i) {
        left[i] = l[i] + (l[i + 1] - l[i]) * f;
        right[i] = r[i] + (r[i + 1] - r[i]) * f;
      }
    } else {
      for (int32_t i = 0, k = count - 1; i < count; ++i, --k) {
        left[i] = l[k] + (l[k + 1] - l[k]) * f;
        right[i] = r[k] + (r[k + 1] - r[k]) * f;
      }
    }
    // A read at the newest sample interpolates towards the slot written next: read() knows it.
    if (!(highest < newest_)) {
      const int32_t i = step > 0 ? count - 1 : 0;
      const StereoSample x = read(highest);
      left[i] = x.left;
      right[i] = x.right;
    }
    return true;
  }

  bool readSteadily(double base, double first, int32_t count, float* left, float* right) const {
    const double p = base + first;
    const double last = base + (first + (count - 1));
    // Both rise with i, so the ends bound every read.
    if (mask_ < 1 || count < 1 || !(p >= oldest_) || !(last <= newest_)) return false;
    const double whole = math::floor(p);
    const double fraction = p - whole;
    // Each read is a whole number plus base, rounded, and within one binade base rounds alike for
    // all of them: where the last read lies exactly count - 1 samples after the first, every read
    // is whole + i + fraction.
    if (last - (whole + (count - 1)) != fraction) return false;
    const auto offset = static_cast<int32_t>(whole - writePos_);
    if (offset < validOffset_) return false;  // the later slots are valid when the first is
    // A last read at the newest sample interpolates towards the slot written next: read() knows it.
    const int32_t inPlace = last < newest_ ? count : count - 1;
    const auto slot = static_cast<int32_t>((writeSlot_ + offset) & mask_);
    if (slot + inPlace + 1 > mask_ + 1) return false;  // wraps around the ring's end
    const float f = static_cast<float>(fraction);
    const float* const l = left_ + slot;
    const float* const r = right_ + slot;
    for (int32_t i = 0; i < inPlace; ++i) {
      left[i] = l[i] + (l[i + 1] - l[i]) * f;
      right[i] = r[i] + (r[i + 1] - r[i]) * f;
    }
    if (inPlace < count) {
      const StereoSample x = read(last);
      left[inPlace] = x.left;
      right[inPlace] = x.right;
    }
    return true;
  }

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
// for a known length, so there the moves are written out in NEON; on aarch64 one load or store
// moves four vector registers, sixteen floats, where GCC's expansion moves two.)
inline void copyStereo(const float* fromLeft, const float* fromRight, float* toLeft, float* toRight, int32_t count) {
  if (count == kSubBlock) {
#if defined(__arm__) && defined(__ARM_NEON)
    for (int32_t i = 0; i < kSubBlock; i += 4) {
      vst1q_f32(toLeft + i, vld1q_f32(fromLeft + i));
      vst1q_f32(toRight + i, vld1q_f32(fromRight + i));
    }
#elif defined(__aarch64__)
    static_assert(kSubBlock == 32, "two moves of sixteen floats a channel");
    vst1q_f32_x4(toLeft, vld1q_f32_x4(fromLeft));
    vst1q_f32_x4(toLeft + 16, vld1q_f32_x4(fromLeft + 16));
    vst1q_f32_x4(toRight, vld1q_f32_x4(fromRight));
    vst1q_f32_x4(toRight + 16, vld1q_f32_x4(fromRight + 16));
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
