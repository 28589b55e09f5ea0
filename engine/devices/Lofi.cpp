#include "engine/devices/Lofi.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__ARM_NEON)
#include <arm_neon.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "math/Exp2.h"
#include "math/Floor.h"
#include "params/ChoiceIndex.h"
#include "params/DeviceUnits.h"
#include "params/RoundHalfAway.h"

namespace fz {

namespace {

constexpr float kMinimumRate = 20.0f;

enum Quantiser { Signed, Unsigned };

// A held sample as it is heard: kept within -1..1, then quantised; scale is halfLevels for Signed
// and levels for Unsigned. A held sample is heard until the next capture, so this runs once per
// capture, not once per sample.
template <Quantiser quantiser>
float crush(float held, float scale) {
  const float x = std::clamp(held, -1.0f, 1.0f);
  if constexpr (quantiser == Signed) {
    // Mid-tread: zero is a level.
    return roundHalfAway(scale * x) / scale;
  } else {
    // Mid-rise: the levels lie halfway between the steps, so zero is not one of them and a
    // full-scale input lands half a step above 1.
    return (math::floor(scale * (0.5f * x + 0.5f)) + 0.5f) / scale * 2.0f - 1.0f;
  }
}

// Both held samples crushed at once: crush in two lanes, with the same operations in the same
// order lane by lane. x86-64 without SSE4.1 works out each rounding in a dozen operations, and
// two lanes of SSE do both in the time of one; on aarch64 two lanes save the clamp's compares and
// branches, as the lanes' minimum and maximum are single instructions.
template <Quantiser quantiser>
void crushBoth(float heldLeft, float heldRight, float scale, float& heardLeft, float& heardRight) {
#if defined(__aarch64__)
  // std::clamp: the minimum with 1, then the maximum with -1, gives -1 below -1, 1 above 1 and
  // the sample otherwise; a NaN stays NaN, as these two instructions pass a NaN operand on.
  const float32x2_t held = {heldLeft, heldRight};
  const float32x2_t x = vmax_f32(vmin_f32(held, vdup_n_f32(1.0f)), vdup_n_f32(-1.0f));
  const float32x2_t lanesScale = vdup_n_f32(scale);
  float32x2_t heard;
  if constexpr (quantiser == Signed) {
    heard = vdiv_f32(vrnda_f32(vmul_f32(lanesScale, x)), lanesScale);  // round half away, as std::round
  } else {
    const float32x2_t half = vdup_n_f32(0.5f);
    const float32x2_t floored = vrndm_f32(vmul_f32(lanesScale, vadd_f32(vmul_f32(half, x), half)));
    heard = vsub_f32(vmul_f32(vdiv_f32(vadd_f32(floored, half), lanesScale), vdup_n_f32(2.0f)), vdup_n_f32(1.0f));
  }
  heardLeft = vget_lane_f32(heard, 0);
  heardRight = vget_lane_f32(heard, 1);
#elif defined(__SSE2__)
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 whole = _mm_set1_ps(8388608.0f);  // 2^23: every float from here on is a whole number
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 lanesScale = _mm_set1_ps(scale);
  const auto select = [](__m128 mask, __m128 ifTrue, __m128 ifFalse) {
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
  };
  const __m128 held = _mm_unpacklo_ps(_mm_set_ss(heldLeft), _mm_set_ss(heldRight));
  // std::clamp: below -1 gives -1, else above 1 gives 1, else (NaN too) the sample.
  const __m128 x = select(_mm_cmplt_ps(held, -one), -one, select(_mm_cmplt_ps(one, held), one, held));
  __m128 heard;
  if constexpr (quantiser == Signed) {
    // roundHalfAway(scale * x) / scale
    const __m128 v = _mm_mul_ps(lanesScale, x);
    const __m128 a = _mm_andnot_ps(sign, v);
    const __m128 even = _mm_sub_ps(_mm_add_ps(a, whole), whole);
    const __m128 up = _mm_and_ps(_mm_cmpge_ps(_mm_sub_ps(a, even), half), one);
    const __m128 rounded = _mm_or_ps(_mm_add_ps(even, up), _mm_and_ps(sign, v));
    heard = _mm_div_ps(select(_mm_cmplt_ps(a, whole), rounded, v), lanesScale);
  } else {
    // (math::floor(scale * (0.5 x + 0.5)) + 0.5) / scale * 2 - 1
    const __m128 v = _mm_mul_ps(lanesScale, _mm_add_ps(_mm_mul_ps(half, x), half));
    const __m128 a = _mm_andnot_ps(sign, v);
    const __m128 rounded = _mm_or_ps(_mm_sub_ps(_mm_add_ps(a, whole), whole), _mm_and_ps(sign, v));
    const __m128 down = select(_mm_cmpgt_ps(rounded, v), _mm_sub_ps(rounded, one), rounded);
    const __m128 floored = select(_mm_cmplt_ps(a, whole), down, v);
    heard = _mm_sub_ps(_mm_mul_ps(_mm_div_ps(_mm_add_ps(floored, half), lanesScale), _mm_set1_ps(2.0f)), one);
  }
  heardLeft = _mm_cvtss_f32(heard);
  heardRight = _mm_cvtss_f32(_mm_shuffle_ps(heard, heard, 1));
#else
  heardLeft = crush<quantiser>(heldLeft, scale);
  heardRight = crush<quantiser>(heldRight, scale);
#endif
}

// The hold clock and the held samples between sub-blocks.
struct HoldState {
  double phase;
  float heldLeft;
  float heldRight;
};

// The sample-and-hold over a run, in place: the hold phase moves on by step(left, right) every
// sample (given the input before it is replaced), and every captured sample is heard crushed until
// the next capture.
template <Quantiser quantiser, typename Step>
[[gnu::always_inline]] inline HoldState holdAndCrush(float* left, float* right, int32_t count, float scale,
                                                     HoldState state, Step step) {
  double p = state.phase;
  float heldL = state.heldLeft;
  float heldR = state.heldRight;
  float heardL = 0.0f;
  float heardR = 0.0f;
  crushBoth<quantiser>(heldL, heldR, scale, heardL, heardR);
  // The 1 the phase is compared with, in a register the compiler cannot see into: GCC would
  // otherwise build it anew before every comparison of the unrolled loop.
  double one = 1.0;
#if defined(__aarch64__)
  asm("" : "+w"(one));
#endif
  // Unrolled whole for a full sub-block: every store at a fixed place, no counting between them.
#pragma GCC unroll 32
  for (int32_t i = 0; i < count; ++i) {
    p += step(left[i], right[i]);
    if (p >= one) [[unlikely]] {
      // Keeps the compiler from loading every sample ahead of the test, for the few it captures.
      asm("" ::: "memory");
      heldL = left[i];
      heldR = right[i];
      crushBoth<quantiser>(heldL, heldR, scale, heardL, heardR);
      // p is at least 1 here, and at most 2: a phase below 1 (or 1 at a start) plus a step of at
      // most 1. Below 2 its floor is 1.
      p -= p < 2.0 ? one : math::floor(p);
    }
    left[i] = heardL;
    right[i] = heardR;
  }
  return {p, heldL, heldR};
}

#if defined(__aarch64__)
// The follower over a full piece on aarch64 with both steps above 0. There its move rise * d or
// fall * d (d the distance to the magnitude) is, for every d, the larger of the two products when
// rise >= fall and the smaller otherwise: products of one d order as the steps do, both are the
// same zero for a zero d, the same infinity for an infinite one, and NaN for NaN. Both products in
// two lanes of one instruction and the pick in a second take the place of the compare, the select
// and the product of followEnvelope. The magnitudes are worked out four at a time, each taken from
// its lane as the chain reaches it: all at once they would not fit the registers beside the chain.
template <bool larger>
float followFullPieceInLanes(const float* left, const float* right, float env, EnvelopeSteps steps) {
  const float32x2_t both = {steps.rise, steps.fall};
  const auto follow = [both](float e, float a) {
    const float32x2_t moves = vmul_n_f32(both, a - e);
    return e + (larger ? vmaxv_f32(moves) : vminv_f32(moves));
  };
#pragma GCC unroll 8
  for (int32_t i = 0; i < kSubBlock; i += 4) {
    const float32x4_t m = vabsq_f32(vmulq_n_f32(vaddq_f32(vld1q_f32(left + i), vld1q_f32(right + i)), 0.5f));
    env = follow(env, vgetq_lane_f32(m, 0));
    env = follow(env, vgetq_lane_f32(m, 1));
    env = follow(env, vgetq_lane_f32(m, 2));
    env = follow(env, vgetq_lane_f32(m, 3));
  }
  return env;
}
#endif

// The envelope follower of the mid signal's magnitude over a piece of at most kSubBlock samples,
// from env: the magnitudes first, in a loop that vectorizes, then the follower's chain over them.
[[gnu::always_inline]] inline float followMidPiece(const float* left, const float* right, int32_t n, float env,
                                                   EnvelopeSteps steps) {
#if defined(__aarch64__)
  if (n == kSubBlock && steps.rise > 0.0f && steps.fall > 0.0f) {
    return steps.rise >= steps.fall ? followFullPieceInLanes<true>(left, right, env, steps)
                                    : followFullPieceInLanes<false>(left, right, env, steps);
  }
#endif
  float magnitude[kSubBlock];
  int32_t i = 0;
#if defined(__arm__) && defined(__ARM_NEON)
  // GCC leaves float loops to the scalar unit on ARMv7; four NEON lanes give the same sums and
  // products (flush-to-zero is on, and NEON rounds to nearest as the scalar unit does).
  for (; i + 4 <= n; i += 4) {
    const float32x4_t sum = vaddq_f32(vld1q_f32(left + i), vld1q_f32(right + i));
    vst1q_f32(magnitude + i, vabsq_f32(vmulq_n_f32(sum, 0.5f)));
  }
#endif
  for (; i < n; ++i) magnitude[i] = std::fabs((left[i] + right[i]) * 0.5f);
    // A full piece's chain unrolled whole: no loop counting between its links, and the magnitudes
    // loaded from fixed places.
#pragma GCC unroll 32
  for (i = 0; i < n; ++i) env = followEnvelope(env, magnitude[i], steps);
  return env;
}

// The envelope follower over a run: full sub-blocks, with their length known to the compiler,
// then what is left.
float followMid(const float* left, const float* right, int32_t count, float env, EnvelopeSteps steps) {
  int32_t o = 0;
  for (; o + kSubBlock <= count; o += kSubBlock) env = followMidPiece(left + o, right + o, kSubBlock, env, steps);
  if (o < count) env = followMidPiece(left + o, right + o, count - o, env, steps);
  return env;
}

#if defined(__SSE2__)
// True when left[i] + right[i] is finite for every i below count, and so every magnitude of the
// mid signal, half of it.
bool sumsFinite(const float* left, const float* right, int32_t count) {
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
  __m128 finite = _mm_castsi128_ps(_mm_set1_epi32(-1));
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128 sum = _mm_add_ps(_mm_loadu_ps(left + i), _mm_loadu_ps(right + i));
    finite = _mm_and_ps(finite, _mm_cmplt_ps(_mm_and_ps(sum, magnitudeBits), infinity));  // false for NaN
  }
  bool all = _mm_movemask_ps(finite) == 0xF;
  for (; i < count; ++i) all = all && std::fabs(left[i] + right[i]) < std::numeric_limits<float>::infinity();
  return all;
}
#endif

// The hold phase's step per sample at a rate, kept between 20 Hz and the sample rate. Divided,
// not multiplied by a reciprocal: a rate that divides the sample rate must land on exactly 1.
double holdIncrement(float rate, float sampleRate) {
  const float kept = rate < kMinimumRate ? kMinimumRate : std::min(rate, sampleRate);
  return double(kept) / double(sampleRate);
}

}  // namespace

Lofi::Settings Lofi::settingsFor(const DeviceContext& context) {
  Settings s{};
  const float sampleRate = context.sampleRate;
  s.baseRate = lofiRateHertz(deviceParameter(context, LofiSlot::Rate), sampleRate);
  s.levels = math::exp2(lofiBitDepth(deviceParameter(context, LofiSlot::Bits)));
  s.halfLevels = 0.5f * s.levels;
  s.unsignedMode = choiceIndex(deviceParameter(context, LofiSlot::LofiMode), 0, 1) == 1;
  s.fmOctaves = 12.0f * (deviceParameter(context, LofiSlot::FmDepth) - 0.5f);
  s.envelope = envelopeSteps(deviceParameter(context, LofiSlot::FmAttack),
                             deviceParameter(context, LofiSlot::FmRelease), sampleRate);
  // The hold clock's step at the base rate: the step whenever the envelope bends the rate by
  // exactly 2^0 (FM Depth in the middle, or silence).
  s.baseIncrement = holdIncrement(s.baseRate, sampleRate);
  return s;
}

void Lofi::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  const Settings& s = settings.get(context, settingsFor);
  const float scale = s.unsignedMode ? s.levels : s.halfLevels;
  const auto run = [&](auto step, int32_t n) {
    const HoldState state{phase, holdLeft, holdRight};
    const HoldState after = s.unsignedMode ? holdAndCrush<Unsigned>(left, right, n, scale, state, step)
                                           : holdAndCrush<Signed>(left, right, n, scale, state, step);
    // A non-finite input must not stop the hold clock.
    phase = std::isfinite(after.phase) ? after.phase : 1.0;
    holdLeft = after.heldLeft;
    holdRight = after.heldRight;
  };
  const EnvelopeSteps steps = s.envelope;
  const double baseIncrement = s.baseIncrement;

  if (s.fmOctaves == 0.0f) {
    // FM Depth in the middle: the envelope bends the rate by 0 octaves unless it is NaN (an
    // infinite one too), and a NaN envelope stays NaN to the end of the run. So unless it ends
    // NaN, the hold clock takes the base step throughout, and the envelope runs on its own.
#if defined(__SSE2__)
    // On x86-64 the follower's chain from sample to sample bounds the time more than the
    // instruction count does. A finite envelope that moves by steps between 0 and 1 towards
    // finite magnitudes stays finite, so there the follower rides in the hold loop instead, as on
    // the FM path, and the processor works on both chains at once.
    const bool stepsWithinOne = steps.rise >= 0.0f && steps.rise <= 1.0f && steps.fall >= 0.0f && steps.fall <= 1.0f;
    if (stepsWithinOne && std::isfinite(envelope) && sumsFinite(left, right, count)) {
      float env = envelope;
      const auto followingBaseStep = [&env, steps, baseIncrement](float l, float r) {
        env = followEnvelope(env, std::fabs((l + r) * 0.5f), steps);
        return baseIncrement;
      };
      count == kSubBlock ? run(followingBaseStep, kSubBlock) : run(followingBaseStep, count);
      envelope = env;
      return;
    }
#endif
    const float env = followMid(left, right, count, envelope, steps);
    if (!std::isnan(env)) {
      // A full sub-block, the usual case, with its length known to the compiler.
      const auto baseStep = [baseIncrement](float, float) { return baseIncrement; };
      count == kSubBlock ? run(baseStep, kSubBlock) : run(baseStep, count);
      envelope = std::isfinite(env) ? env : 0.0f;
      return;
    }
  }

  const float sampleRate = context.sampleRate;
  const float baseRate = s.baseRate;
  const float fmOctaves = s.fmOctaves;
  float env = envelope;
  run(
      [&env, steps, fmOctaves, baseIncrement, baseRate, sampleRate](float l, float r) {
        env = followEnvelope(env, std::fabs((l + r) * 0.5f), steps);
        const float bend = fmOctaves * std::min(2.0f * env, 1.0f);
        return bend == 0.0f ? baseIncrement : holdIncrement(baseRate * math::exp2(bend), sampleRate);
      },
      count);
  envelope = std::isfinite(env) ? env : 0.0f;
}

}  // namespace fz
