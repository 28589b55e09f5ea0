#include "engine/devices/Lofi.h"

#include <algorithm>
#include <cmath>

#include "params/ChoiceIndex.h"
#include "params/DeviceUnits.h"

namespace fz {

namespace {

constexpr float kMinimumRate = 20.0f;

// Mid-tread: zero is a level.
float quantiseSigned(float x, float halfLevels) { return std::round(halfLevels * x) / halfLevels; }

// Mid-rise: the levels lie halfway between the steps, so zero is not one of them and a full-scale
// input lands half a step above 1.
float quantiseUnsigned(float x, float levels) {
  return (std::floor(levels * (0.5f * x + 0.5f)) + 0.5f) / levels * 2.0f - 1.0f;
}
}  // namespace

void Lofi::process(float* left, float* right, int32_t count, const DeviceContext& context, const HistoryBuffer&) {
  const float sampleRate = context.sampleRate;
  // 100 Hz at Rate 0 up to half the sample rate at Rate 1.
  const float baseRate = 100.0f * std::pow(sampleRate / 200.0f, deviceParameter(context, LofiSlot::Rate));
  const float levels = std::exp2(lofiBitDepth(deviceParameter(context, LofiSlot::Bits)));
  const float halfLevels = 0.5f * levels;
  const bool unsignedMode = choiceIndex(deviceParameter(context, LofiSlot::LofiMode), 0, 1) == 1;
  const float fmOctaves = 12.0f * (deviceParameter(context, LofiSlot::FmDepth) - 0.5f);
  const float attack = envelopeCoefficient(deviceParameter(context, LofiSlot::FmAttack), sampleRate);
  const float release = envelopeCoefficient(deviceParameter(context, LofiSlot::FmRelease), sampleRate);

  double p = phase;
  float heldL = holdLeft;
  float heldR = holdRight;
  float env = envelope;
  for (int32_t i = 0; i < count; ++i) {
    env = followEnvelope(env, std::fabs((left[i] + right[i]) * 0.5f), attack, release);
    float rate = baseRate * std::exp2(fmOctaves * std::min(2.0f * env, 1.0f));
    rate = rate < kMinimumRate ? kMinimumRate : std::min(rate, sampleRate);
    // Divided, not multiplied by a reciprocal: a rate that divides the sample rate must land on
    // exactly 1.
    p += double(rate) / double(sampleRate);
    if (p >= 1.0) {
      heldL = left[i];
      heldR = right[i];
      p -= std::floor(p);
    }
    const float xL = std::clamp(heldL, -1.0f, 1.0f);
    const float xR = std::clamp(heldR, -1.0f, 1.0f);
    if (unsignedMode) {
      left[i] = quantiseUnsigned(xL, levels);
      right[i] = quantiseUnsigned(xR, levels);
    } else {
      left[i] = quantiseSigned(xL, halfLevels);
      right[i] = quantiseSigned(xR, halfLevels);
    }
  }
  // A non-finite input must not stop the hold clock.
  phase = std::isfinite(p) ? p : 1.0;
  holdLeft = heldL;
  holdRight = heldR;
  envelope = std::isfinite(env) ? env : 0.0f;
}

}  // namespace fz
