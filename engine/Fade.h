#pragma once
// A device's fade level: it ramps up in 2 ms while the device plays and down in 4 ms after, and
// the device is heard along the ramp sample by sample. Inline: the engine asks it for every device
// in every sub-block.

#include <algorithm>
#include <cstdint>

#if defined(__ARM_NEON)
#include <arm_neon.h>
#endif

#include "engine/devices/HistoryBuffer.h"
#include "engine/devices/TestProbe.h"

namespace fz {

class Fade {
 public:
  // The level over one sub-block, from `from` to `to`; a device that stays below the silent level
  // is not heard at all.
  struct Ramp {
    float from;
    float to;
    bool silent;
  };

  // Moves the level by one sub-block of count samples, towards 1 while the device plays, else
  // towards 0.
  Ramp advance(bool plays, int32_t count, float sampleRate) {
    const float target = plays ? 1.0f : 0.0f;
    const float from = level;
    if (from == target) return {from, from, from <= kSilentLevel};
    // In double, so a 2 ms fade at 48 kHz is exactly three sub-blocks.
    const auto delta =
        static_cast<float>(count / ((plays ? kInSeconds : kOutSeconds) * static_cast<double>(sampleRate)));
    const float to = target > from ? std::min(from + delta, target) : std::max(from - delta, target);
    level = to;
    return {from, to, to <= kSilentLevel && from <= kSilentLevel};
  }

  void reset() { level = 0.0f; }

  // Silent and staying so while the device does not play: advance(false, ...) then changes nothing
  // and gives a silent ramp.
  bool resting() const { return level == 0.0f; }

  // An insert's output wet, each channel times its gain, crossfaded into the signal in place by
  // the ramp's level times mix.
  static void blend(const Ramp& ramp, float mix, float* left, float* right, const float* wetLeft, const float* wetRight,
                    float gainLeft, float gainRight, int32_t count) {
    const auto mixAt = [&](int32_t i, float g) {
      left[i] = left[i] * (1.0f - g) + wetLeft[i] * gainLeft * g;
      right[i] = right[i] * (1.0f - g) + wetRight[i] * gainRight * g;
    };
    if (ramp.from == ramp.to) {
      // A level that stays where it is: every step of the ramp is from + 0, which is from.
      steadyBlend(ramp.from * mix, left, right, wetLeft, wetRight, gainLeft, gainRight, count);
      return;
    }
    for (int32_t i = 0; i < count; ++i) {
      mixAt(i, (ramp.from + (ramp.to - ramp.from) * static_cast<float>(i + 1) / static_cast<float>(count)) * mix);
    }
  }

 private:
  friend struct fz::testing::Probe;

  // Both channels * (1 - g) + their wet * its gain * g, in place. GCC leaves float loops to the
  // scalar unit on ARMv7; there four lanes of NEON give the scalar code's bits (flush-to-zero is
  // on, and NEON rounds to nearest as the scalar unit does).
  static void steadyBlend(float g, float* left, float* right, const float* wetLeft, const float* wetRight,
                          float gainLeft, float gainRight, int32_t count) {
    if (g != 1.0f) {
      steadyBlendRun<false, false>(g, left, right, wetLeft, wetRight, gainLeft, gainRight, count);
    } else if (gainLeft == 1.0f && gainRight == 1.0f) {
      steadyBlendRun<true, true>(g, left, right, wetLeft, wetRight, gainLeft, gainRight, count);
    } else {
      steadyBlendRun<true, false>(g, left, right, wetLeft, wetRight, gainLeft, gainRight, count);
    }
  }

  // With whole g == 1 (the fade's full level, Mix at 100 %) the product with g is left out: it
  // would give the wet product itself (a product is no subnormal under flush-to-zero, and without
  // it a product with 1 is exact anyway). With unity gains as well (the device's Volume at 100 %,
  // its Pan in the middle) the product with the gains goes too: the sum flushes a subnormal wet
  // sample to zero as the product would.
  template <bool whole, bool unity>
  static void steadyBlendRun(float g, float* left, float* right, const float* wetLeft, const float* wetRight,
                             float gainLeft, float gainRight, int32_t count) {
    static_assert(whole || !unity, "the gains are left out at the full level only");
    const float keep = 1.0f - g;
    int32_t i = 0;
#if defined(__aarch64__)
    if (unity && count == kSubBlock) {
      // Sixteen floats a load and a store, where GCC's loop moves four or eight.
      const float32x4_t keepLanes = vdupq_n_f32(keep);
      const auto blendSixteen = [keepLanes](float* dry, const float* wet) {
        float32x4x4_t x = vld1q_f32_x4(dry);
        const float32x4x4_t w = vld1q_f32_x4(wet);
        for (int32_t k = 0; k < 4; ++k) x.val[k] = vaddq_f32(vmulq_f32(x.val[k], keepLanes), w.val[k]);
        vst1q_f32_x4(dry, x);
      };
      for (int32_t h = 0; h < kSubBlock; h += 16) {
        blendSixteen(left + h, wetLeft + h);
        blendSixteen(right + h, wetRight + h);
      }
      return;
    }
#elif defined(__arm__) && defined(__ARM_NEON)
    const float32x4_t keepLanes = vdupq_n_f32(keep);
    const float32x4_t wetLanes = vdupq_n_f32(g);
    const float32x4_t gainLeftLanes = vdupq_n_f32(gainLeft);
    const float32x4_t gainRightLanes = vdupq_n_f32(gainRight);
    for (; i < (count & ~3); i += 4) {
      const float32x4_t wetL = vld1q_f32(wetLeft + i);
      const float32x4_t wetR = vld1q_f32(wetRight + i);
      const float32x4_t gainedLeft = unity ? wetL : vmulq_f32(wetL, gainLeftLanes);
      const float32x4_t gainedRight = unity ? wetR : vmulq_f32(wetR, gainRightLanes);
      const float32x4_t wl = whole ? gainedLeft : vmulq_f32(gainedLeft, wetLanes);
      const float32x4_t wr = whole ? gainedRight : vmulq_f32(gainedRight, wetLanes);
      vst1q_f32(left + i, vaddq_f32(vmulq_f32(vld1q_f32(left + i), keepLanes), wl));
      vst1q_f32(right + i, vaddq_f32(vmulq_f32(vld1q_f32(right + i), keepLanes), wr));
    }
#endif
    for (; i < count; ++i) {
      const float gainedLeft = unity ? wetLeft[i] : wetLeft[i] * gainLeft;
      const float gainedRight = unity ? wetRight[i] : wetRight[i] * gainRight;
      left[i] = left[i] * keep + (whole ? gainedLeft : gainedLeft * g);
      right[i] = right[i] * keep + (whole ? gainedRight : gainedRight * g);
    }
  }

  static constexpr float kSilentLevel = 0.0001f;
  static constexpr double kInSeconds = 0.002;
  static constexpr double kOutSeconds = 0.004;
  float level = 0.0f;  // 0..1
};

}  // namespace fz
