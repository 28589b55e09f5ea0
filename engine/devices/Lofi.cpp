#include "engine/devices/Lofi.h"

#include <algorithm>
#include <cmath>

#include "math/Exp2.h"
#include "math/Floor.h"
#include "params/ChoiceIndex.h"
#include "params/DeviceUnits.h"
#include "params/RoundHalfAway.h"

namespace fz {

namespace {

constexpr float kMinimumRate = 20.0f;

enum Quantiser { Signed, Unsigned };

// Both channels (already within -1..1) quantised in place; scale is halfLevels for Signed and
// levels for Unsigned. In loops of their own, which vectorize: the rounding of every sample, then
// the division.
template <Quantiser quantiser>
void quantise(float* left, float* right, int32_t count, float scale) {
  if constexpr (quantiser == Signed) {
    // Mid-tread: zero is a level.
    for (int32_t i = 0; i < count; ++i) {
      left[i] = roundHalfAway(scale * left[i]);
      right[i] = roundHalfAway(scale * right[i]);
    }
    for (int32_t i = 0; i < count; ++i) {
      left[i] = left[i] / scale;
      right[i] = right[i] / scale;
    }
  } else {
    // Mid-rise: the levels lie halfway between the steps, so zero is not one of them and a
    // full-scale input lands half a step above 1.
    for (int32_t i = 0; i < count; ++i) {
      left[i] = math::floor(scale * (0.5f * left[i] + 0.5f));
      right[i] = math::floor(scale * (0.5f * right[i] + 0.5f));
    }
    for (int32_t i = 0; i < count; ++i) {
      left[i] = (left[i] + 0.5f) / scale * 2.0f - 1.0f;
      right[i] = (right[i] + 0.5f) / scale * 2.0f - 1.0f;
    }
  }
}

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
  const float sampleRate = context.sampleRate;
  const float baseRate = s.baseRate;
  const float fmOctaves = s.fmOctaves;
  const EnvelopeSteps steps = s.envelope;
  const double baseIncrement = s.baseIncrement;

  double p = phase;
  float heldL = holdLeft;
  float heldR = holdRight;
  float env = envelope;
  for (int32_t i = 0; i < count; ++i) {
    env = followEnvelope(env, std::fabs((left[i] + right[i]) * 0.5f), steps);
    const float bend = fmOctaves * std::min(2.0f * env, 1.0f);
    p += bend == 0.0f ? baseIncrement : holdIncrement(baseRate * math::exp2(bend), sampleRate);
    if (p >= 1.0) {
      heldL = left[i];
      heldR = right[i];
      p -= math::floor(p);
    }
    left[i] = std::clamp(heldL, -1.0f, 1.0f);
    right[i] = std::clamp(heldR, -1.0f, 1.0f);
  }
  if (s.unsignedMode) {
    quantise<Unsigned>(left, right, count, s.levels);
  } else {
    quantise<Signed>(left, right, count, s.halfLevels);
  }
  // A non-finite input must not stop the hold clock.
  phase = std::isfinite(p) ? p : 1.0;
  holdLeft = heldL;
  holdRight = heldR;
  envelope = std::isfinite(env) ? env : 0.0f;
}

}  // namespace fz
