#pragma once
// What a slot's 0..1 value means in a device's own units, written once for the device that plays
// it, the value text that shows it and the tests; each with its inverse where the unit has one
// (the value that gives a length, a frequency or a count). Where the device computes in double
// and the text in float, one template serves both precisions, so each gets the bits it had.

#include <cmath>
#include <cstdint>

#include "math/Exp2.h"
#include "math/Log.h"
#include "math/Pow.h"
#include "params/ChoiceIndex.h"

namespace fz {

// The shares value texts show in percent: 0..100 % (mixes, swing), 0..200 % (volumes) and
// -100..+100 around the middle (pan and the signed settings).
inline float percentOf(float v) { return v * 100.0f; }
inline float percentValue(float percent) { return percent / 100.0f; }
inline float doublePercentOf(float v) { return v * 200.0f; }
inline float doublePercentValue(float percent) { return percent / 200.0f; }
inline float signedPercentOf(float v) { return (v - 0.5f) * 200.0f; }
inline float signedPercentValue(float percent) { return percent / 200.0f + 0.5f; }

// The output filter's cutoff: 20 Hz at 0 to 20 kHz at 1.
template <typename T>
T cutoffHertz(T v) {
  return T(20) * fz::math::pow(T(1000), v);
}
template <typename T>
T cutoffValue(T hertz) {
  return fz::math::log(hertz / T(20)) / fz::math::log(T(1000));
}

// The output filter's Q: 0.5 at 0 to 20 at 1.
template <typename T>
T filterQ(T v) {
  return T(0.5) * fz::math::pow(T(40), v);
}
template <typename T>
T filterQValue(T q) {
  return fz::math::log(q / T(0.5)) / fz::math::log(T(40));
}

// An envelope follower's time constant, 0.1 ms at 0 to 1 s at 1, in samples at a rate (seconds
// at rate 1: the product with 1 is exact, so both forms round alike).
inline float envelopeSamples(float v, float rate) { return rate * fz::math::pow(10000.0f, v) * 0.0001f; }
inline float envelopeSeconds(float v) { return envelopeSamples(v, 1.0f); }
inline float envelopeValue(float seconds) { return fz::math::log10(seconds / 0.0001f) / 4.0f; }

// The Stretcher's grain before the envelope bends it: 4 ms at 0 to 512 ms at 1.
template <typename T>
T grainSeconds(T v) {
  return T(0.004) * fz::math::exp2(T(7) * v);
}
template <typename T>
T grainValue(T seconds) {
  return fz::math::log2(seconds / T(0.004)) / T(7);
}

// The Lofi's hold rate before the envelope bends it: 100 Hz at 0 up to half the sample rate at 1.
inline float lofiRateHertz(float v, float sampleRate) { return 100.0f * fz::math::pow(sampleRate / 200.0f, v); }
inline float lofiRateValue(float hertz, float sampleRate) {
  return fz::math::log(hertz / 100.0f) / fz::math::log(sampleRate / 200.0f);
}
// The sample rate the Lofi's rate is shown at (22.05 kHz at 1).
constexpr float kLofiTextSampleRate = 44100.0f;

// The Modulator's oscillator: 0.1 Hz at 0 to 10 kHz at 1.
template <typename T>
T modulatorFrequency(T v) {
  return T(0.1) * fz::math::pow(T(100000), v);
}
template <typename T>
T modulatorFrequencyValue(T hertz) {
  return fz::math::log10(hertz / T(0.1)) / T(5);
}

// The Stretcher's playback speed: 5 % of the original at 0, the original at 1.
template <typename T>
T stretcherSpeed(T v) {
  return T(0.05) + T(0.95) * v;
}
template <typename T>
T stretcherSpeedValue(T speed) {
  return (speed - T(0.05)) / T(0.95);
}

// The Lofi's bit depth: 1 to 13 bits; the value is the middle of the range that gives a depth.
inline float lofiBitDepth(float v) { return std::round(v * 12.0f) + 1.0f; }
inline float lofiBitDepthValue(float bits) { return (bits - 1.0f) / 12.0f; }

// The Distortion's drive: 0 to 48 dB.
inline float distortionDriveDecibels(float v) { return 48.0f * v; }
inline float distortionDriveValue(float decibels) { return decibels / 48.0f; }

// The Gater's pattern length: 2, 4, ... 16 steps.
inline int32_t gateStepCount(float steps) { return 2 * choiceIndex(steps * 7.0f, 0, 7) + 2; }
inline float gateStepCountValue(int32_t count) { return static_cast<float>(count - 2) / 14.0f; }

}  // namespace fz
