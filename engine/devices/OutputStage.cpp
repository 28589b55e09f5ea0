#include <cmath>
#include <numbers>

#include "engine/devices/OutputStage.h"

#if defined(__arm__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

#include "engine/devices/Module.h"
#include "math/Tangent.h"
#include "params/DeviceUnits.h"

namespace fz {
namespace {

enum FilterType : int32_t {
  FilterOff = 0,
  FilterLowPass = 1,
  FilterHighPass = 2,
  FilterBandPass = 3,
  FilterBandStop = 4
};

FilterCoefficients designFilter(const DeviceContext& context) {
  const double sampleRate = context.sampleRate;
  const double freq = cutoffHertz(static_cast<double>(context.parameters[block::cutoff]));
  const double fc = freq < 10.0 ? 10.0 : std::fmin(freq, 0.45 * sampleRate);
  const double g = math::tan(std::numbers::pi * fc / sampleRate);
  const double q = std::fmax(filterQ(static_cast<double>(context.parameters[block::q])), 0.05);
  const double k = 1.0 / q;
  const double a1 = 1.0 / (1.0 + g * (g + k));
  const double a2 = g * a1;
  const double a3 = g * a2;
  return {static_cast<float>(a1), static_cast<float>(a2), static_cast<float>(a3), static_cast<float>(k)};
}

void setCoefficients(FilterChannel& channel, const FilterCoefficients& coefficients) {
  channel.a1 = coefficients.a1;
  channel.a2 = coefficients.a2;
  channel.a3 = coefficients.a3;
  channel.k = coefficients.k;
}

// One channel through the trapezoidal state-variable filter, in place.
void runFilter(FilterChannel& channel, float* samples, int32_t count, int32_t filterType) {
  const float a1 = channel.a1;
  const float a2 = channel.a2;
  const float a3 = channel.a3;
  const float k = channel.k;
  float s1 = channel.s1;
  float s2 = channel.s2;
  for (int32_t i = 0; i < count; ++i) {
    const float x = samples[i];
    const float t = x - s2;
    const float band = a1 * s1 + a2 * t;
    const float low = s2 + a2 * s1 + a3 * t;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    // An unstable or poisoned state is dropped on the spot so the next sample recovers.
    if (!(std::fabs(s1) < 1000000.0f)) {
      s1 = 0.0f;
      s2 = 0.0f;
    }
    switch (filterType) {
      case FilterLowPass: samples[i] = low; break;
      case FilterHighPass: samples[i] = x - k * band - low; break;
      case FilterBandPass: samples[i] = k * band; break;
      default: samples[i] = x - k * band; break;
    }
  }
  channel.s1 = s1;
  channel.s2 = s2;
}

}  // namespace

void OutputStage::filter(float* left, float* right, int32_t count, int32_t filterType, const DeviceContext& context) {
  if (filterType > FilterBandStop) filterType = FilterBandStop;
  if (filterType >= FilterLowPass) {
    const FilterCoefficients& coefficients = filterDesign.get(context, designFilter);
    setCoefficients(filterLeft, coefficients);
    setCoefficients(filterRight, coefficients);
    runFilter(filterLeft, left, count, filterType);
    runFilter(filterRight, right, count, filterType);
  }
}

void OutputStage::process(float* left, float* right, int32_t count, int32_t filterType, const DeviceContext& context,
                          float pan, float gain) {
  filter(left, right, count, filterType, context);
  const OutputGains gains = outputGains(pan, gain);
  const float gainLeft = gains.left;
  const float gainRight = gains.right;
  int32_t i = 0;
#if defined(__arm__) && defined(__ARM_NEON)
  // GCC leaves float loops to the scalar unit on ARMv7; four NEON lanes give the same products
  // (the plug-in runs with flush-to-zero on, and NEON rounds to nearest as the scalar unit does).
  for (; i + 4 <= count; i += 4) {
    vst1q_f32(left + i, vmulq_n_f32(vld1q_f32(left + i), gainLeft));
    vst1q_f32(right + i, vmulq_n_f32(vld1q_f32(right + i), gainRight));
  }
#endif
  for (; i < count; ++i) {
    left[i] *= gainLeft;
    right[i] *= gainRight;
  }
}

void OutputStage::reset() {
  filterLeft.s1 = filterLeft.s2 = 0.0f;
  filterRight.s1 = filterRight.s2 = 0.0f;
}

}  // namespace fz
