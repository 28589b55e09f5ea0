#include "engine/devices/Distortion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/Exp2.h"
#include "math/Floor.h"
#include "math/Pow.h"
#include "params/ChoiceIndex.h"
#include "params/DeviceUnits.h"

namespace fz {

namespace {

enum Curve : int32_t { Razor = 0, Shape = 1, Fold = 2, Shift = 3 };

constexpr float kToneSplitHz = 1800.0f;
constexpr float kDcBlockerRate = 0.001f;

// A triangle fold with period 4; maps y to -y for |y| <= 1.
float fold(float y) {
  const float z = 0.25f * y + 0.25f;
  return 4.0f * std::fabs(z - math::floor(z) - 0.5f) - 1.0f;
}

// A rectified soft clip shifted down by 1, so silence sits at -1 until the DC blocker removes it.
float shift(float y) {
  if (std::fabs(y) > 3.0f) return 1.0f;
  return 2.0f * std::fabs(y * (y * y + 27.0f) / (9.0f * y * y + 27.0f)) - 1.0f;
}

// One channel with its tone and DC-blocker states.
template <Curve curve>
void shapeChannel(float* samples, int32_t count, float& toneState, float& dcState, const Distortion::Shaping& s) {
  float tone = toneState;
  float dc = dcState;
  // In locals: the stores to samples might alias s, so the compiler would load them every sample.
  const float drive = s.drive, toneCoefficient = s.toneCoefficient, lowGain = s.lowGain, highGain = s.highGain;
  const float dry = s.dry, wet = s.wet;
  for (int32_t i = 0; i < count; ++i) {
    const float x = samples[i];
    float y = drive * x;
    if constexpr (curve == Razor) {
      y = std::clamp(y, -1.0f, 1.0f);
    } else if constexpr (curve == Shape) {
      y = softClip(y);
    } else if constexpr (curve == Fold) {
      y = fold(y);
    } else {
      y = shift(y);
      dc += kDcBlockerRate * (y - dc);
      y -= dc;
    }
    tone += toneCoefficient * (y - tone);
    const float shaped = lowGain * tone + highGain * (y - tone);
    samples[i] = dry * x + wet * shaped;
  }
  // A non-finite input must not leave the filters stuck.
  toneState = std::isfinite(tone) ? tone : 0.0f;
  dcState = std::isfinite(dc) ? dc : 0.0f;
}

template <Curve curve>
void shapeStereo(float* left, float* right, int32_t count, float (&tone)[2], float (&dc)[2],
                 const Distortion::Shaping& s) {
  shapeChannel<curve>(left, count, tone[0], dc[0], s);
  shapeChannel<curve>(right, count, tone[1], dc[1], s);
}
}  // namespace

Distortion::Shaping Distortion::shapingFor(const DeviceContext& context) {
  const auto mode = static_cast<Curve>(choiceIndex(deviceParameter(context, DistortionSlot::DistMode), Razor, Shift));
  const float drive =
      math::pow(10.0f, distortionDriveDecibels(deviceParameter(context, DistortionSlot::Drive)) / 20.0f);
  const float t = 2.0f * (deviceParameter(context, DistortionSlot::Tone) - 0.5f);
  const float lowGain = t > 0.0f ? 1.0f - 0.5f * t : 1.0f;
  const float highGain = 1.0f + t;
  const float toneCoefficient = 1.0f - math::exp(-2.0f * std::numbers::pi_v<float> * kToneSplitHz / context.sampleRate);
  // Folding and shifting keep the level up as drive rises, so those curves are turned down with it.
  const float makeup = mode == Fold || mode == Shift ? 0.9f / std::sqrt(std::max(0.25f * drive, 1.0f)) + 0.3f : 1.0f;
  return {mode,
          drive,
          toneCoefficient,
          lowGain,
          highGain,
          deviceParameter(context, DistortionSlot::Dry),
          makeup * deviceParameter(context, DistortionSlot::Wet)};
}

void Distortion::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  const Shaping& s = shaping.get(context, shapingFor);
  switch (s.curve) {
    case Razor: shapeStereo<Razor>(left, right, count, tone, dc, s); break;
    case Shape: shapeStereo<Shape>(left, right, count, tone, dc, s); break;
    case Fold: shapeStereo<Fold>(left, right, count, tone, dc, s); break;
    case Shift: shapeStereo<Shift>(left, right, count, tone, dc, s); break;
  }
}

}  // namespace fz
