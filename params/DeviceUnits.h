#pragma once
// What a slot's 0..1 value means in a device's own units, written once for the device that plays
// it and the value text that shows it. Where the device computes in double and the text in
// float, one template serves both precisions.

#include <cmath>
#include <cstdint>

#include "params/ChoiceIndex.h"

// The Modulator's oscillator: 0.1 Hz at 0 to 10 kHz at 1.
template <typename T>
T modulatorFrequency(T v) {
  return T(0.1) * std::pow(T(100000), v);
}

// The Stretcher's playback speed: 5 % of the original at 0, the original at 1.
template <typename T>
T stretcherSpeed(T v) {
  return T(0.05) + T(0.95) * v;
}

// The Lofi's bit depth: 1 to 13 bits.
inline float lofiBitDepth(float v) { return std::round(v * 12.0f) + 1.0f; }

// The Distortion's drive: 0 to 48 dB.
inline float distortionDriveDecibels(float v) { return 48.0f * v; }

// The Gater's pattern length: 2, 4, ... 16 steps.
inline int32_t gateStepCount(float steps) { return 2 * choiceIndex(steps * 7.0f, 0, 7) + 2; }
