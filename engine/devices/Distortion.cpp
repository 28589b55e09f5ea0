#include "engine/devices/Distortion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/devices/Float4.h"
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

// One channel with its tone and DC-blocker states (Razor takes both channels at once, below).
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
    if constexpr (curve == Shape) {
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

// The Razor curve on both channels at once, left and right as two lanes: shapeChannel<Razor>'s
// operations lane by lane (a clamp to -1..1 is 1 with the sign of y beyond 1 either way).
void shapeRazorStereo(float* left, float* right, int32_t count, float (&toneState)[2], float (&dcState)[2],
                      const Distortion::Shaping& s) {
  const Float4 drive = splat4(s.drive), toneCoefficient = splat4(s.toneCoefficient), lowGain = splat4(s.lowGain),
               highGain = splat4(s.highGain), dry = splat4(s.dry), wet = splat4(s.wet), one = splat4(1.0f);
  Float4 tone = pair4(toneState[0], toneState[1]);
  for (int32_t i = 0; i < count; ++i) {
    const Float4 x = pair4(left[i], right[i]);
    Float4 y = drive * x;
    y = select4(magnitudeGreater(y, one), copySign4(one, y), y);
    tone = tone + toneCoefficient * (y - tone);
    const Float4 shaped = lowGain * tone + highGain * (y - tone);
    const Float4 out = dry * x + wet * shaped;
    left[i] = lane<0>(out);
    right[i] = lane<1>(out);
  }
  for (int32_t c = 0; c < 2; ++c) {
    const float t = c == 0 ? lane<0>(tone) : lane<1>(tone);
    toneState[c] = std::isfinite(t) ? t : 0.0f;
    dcState[c] = std::isfinite(dcState[c]) ? dcState[c] : 0.0f;
  }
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
    case Razor: shapeRazorStereo(left, right, count, tone, dc, s); break;
    case Shape: shapeStereo<Shape>(left, right, count, tone, dc, s); break;
    case Fold: shapeStereo<Fold>(left, right, count, tone, dc, s); break;
    case Shift: shapeStereo<Shift>(left, right, count, tone, dc, s); break;
  }
}

}  // namespace fz
