#pragma once
// The contract between the engine and its effect devices, and the helpers the devices share.

#include <cstdint>
#include <type_traits>

#include "engine/devices/DeviceContext.h"
#include "engine/devices/HistoryBuffer.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "params/SelectBits.h"

namespace fz {

class Module {
 public:
  virtual ~Module() = default;
  // Sizes what the device keeps for the sample rate: the only place a device may allocate.
  virtual void prepare(float /*sampleRate*/) {}
  // Clears the device's signal state, as a transport restart should.
  virtual void reset() {}
  // The device starts anew; the context's historyStart is the first sample it plays from.
  virtual void trigger(const DeviceContext& /*context*/) {}
  // One sub-block of at most kSubBlock samples in place.
  virtual void process(float* left, float* right, int32_t count, const DeviceContext& context) = 0;
  // True for a device that reads the recent chain signal (the context's history).
  virtual bool needsHistory() const { return false; }
  // True for a send: its input is scaled by its fade level (the context's inputLevel), its output
  // is added to the signal, and it is called while its tail sounds.
  virtual bool isSend() const { return false; }
  // For a send: true once its output has died away, so it need not be called while not heard.
  virtual bool tailFinished() const { return true; }
};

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
