#pragma once
// The contract between the engine and its effect devices, and the helpers the devices share.

#include <cstdint>
#include <type_traits>

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/DeviceContext.h"
#include "engine/devices/HistoryBuffer.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "params/SelectBits.h"

namespace fz {

// The coefficients of the output filter (a trapezoidal state-variable filter).
struct FilterCoefficients {
  float a1 = 1.0f;
  float a2 = 0.0f;
  float a3 = 0.0f;
  float k = 1.0f;
};

// State and coefficients of one channel of the output filter.
struct FilterChannel {
  float s1 = 0.0f;
  float s2 = 0.0f;
  float a1 = 1.0f;
  float a2 = 0.0f;
  float a3 = 0.0f;
  float k = 1.0f;
};

class Module {
 public:
  virtual ~Module() = default;
  virtual void prepare(float /*sampleRate*/) {}
  virtual void reset() {}
  virtual void trigger(const DeviceContext& /*context*/) {}
  virtual void process(float* left, float* right, int32_t count, const DeviceContext& context,
                       const HistoryBuffer& history) = 0;
  virtual bool needsHistory() const { return false; }

  float level = 0.0f;        // fade level 0..1, written only by the engine
  int64_t historyStart = 0;  // history position of the first sample after the last trigger
  int64_t elapsed = 0;       // samples since the last trigger
  FilterChannel filterLeft;
  FilterChannel filterRight;
  // The filter's coefficients for its Cutoff, Q and the sample rate.
  DerivedSettings<FilterCoefficients, block::cutoff, 2> filterDesign;
};

// How the engine drives a device, sub-block by sub-block (the device tests drive it the same way):
// the sub-block has entered the device's history before the device is called. When the device
// starts anew at a sub-block, what it plays is measured from that sub-block's first sample.
void startDevice(Module& device, const HistoryBuffer& history, int32_t count, const DeviceContext& context);
// One sub-block through a playing device, in place; elapsed counts the samples since its start.
void runDevice(Module& device, float* left, float* right, int32_t count, const DeviceContext& context,
               const HistoryBuffer& history);

// Length in samples of device parameter k with the device's Timing choice (at least 16).
double stepTime(const DeviceContext& context, int32_t k);
template <typename Slot, typename = std::enable_if_t<std::is_enum_v<Slot>>>
double stepTime(const DeviceContext& context, Slot slot) {
  return stepTime(context, slotNumber(slot));
}

// Smoothing coefficient of an attack or release parameter x (0.1 ms to 1 s).
float envelopeCoefficient(float x, float sampleRate);

// The share of the distance to the input an envelope follower moves per sample, rising (attack)
// and falling (release): 1 - the smoothing coefficient, worked out once with the settings so the
// subtraction stays off the follower's sample-to-sample chain.
struct EnvelopeSteps {
  float rise;
  float fall;
};
inline EnvelopeSteps envelopeSteps(float attack, float release, float sampleRate) {
  return {1.0f - envelopeCoefficient(attack, sampleRate), 1.0f - envelopeCoefficient(release, sampleRate)};
}

// One step of an envelope follower towards magnitude a.
inline float followEnvelope(float env, float a, EnvelopeSteps steps) {
  return env + selectGreater(a, env, steps.rise, steps.fall) * (a - env);
}

// The balance law of every pan control: 0.5 is the middle, where both channels keep their level;
// towards one side the other channel fades linearly to silence.
struct PanGains {
  float left;
  float right;
};
inline PanGains panGains(float pan) {
  const float p = 2.0f * (pan - 0.5f);
  return {p > 0.0f ? 1.0f - p : 1.0f, p < 0.0f ? 1.0f + p : 1.0f};
}

// The device's output filter, pan and volume, applied by the engine after the device.
void applyOutputStage(Module& device, float* left, float* right, int32_t count, int32_t filterType,
                      const DeviceContext& context, float pan, float gain);

// 1 above 3, -1 below -3, a smooth cubic-over-quadratic curve in between.
inline float softClip(float x) {
  if (x > 3.0f) return 1.0f;
  if (x < -3.0f) return -1.0f;
  return x * (x * x + 27.0f) / (9.0f * x * x + 27.0f);
}

// softClip over a run of at most kSubBlock samples, in place, in two loops that vectorize: the
// curve for every sample first, then the choice. In one loop the compiler moves the division
// behind the choice, where it can no longer do it for several samples at once.
inline void softClipRun(float* samples, int32_t count) {
  float curve[kSubBlock];
  for (int32_t i = 0; i < count; ++i) {
    const float x = samples[i];
    curve[i] = x * (x * x + 27.0f) / (9.0f * x * x + 27.0f);
  }
  for (int32_t i = 0; i < count; ++i) {
    const float x = samples[i];
    samples[i] = x > 3.0f ? 1.0f : (x < -3.0f ? -1.0f : curve[i]);
  }
}

// Parameter k of the device block in the context, by number or by the device's slot name.
inline float deviceParameter(const DeviceContext& context, int32_t k) {
  return context.parameters[block::firstSlot + k];
}
template <typename Slot, typename = std::enable_if_t<std::is_enum_v<Slot>>>
float deviceParameter(const DeviceContext& context, Slot slot) {
  return deviceParameter(context, slotNumber(slot));
}

}  // namespace fz
