#include "engine/devices/Modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/Exp2.h"
#include "math/Floor.h"
#include "math/Sine.h"
#include "params/DeviceUnits.h"

namespace fz {

void Modulator::trigger(const DeviceContext&) { phase = 0.0; }

Modulator::Settings Modulator::settingsFor(const DeviceContext& context) {
  Settings s{};
  s.depth = deviceParameter(context, ModulatorSlot::Depth);
  s.oscGain = deviceParameter(context, ModulatorSlot::OscVolume) * 0.5f;
  s.dryGain = 1.0f - s.depth;
  s.spreadOffset = deviceParameter(context, ModulatorSlot::Spread) - 0.5f;
  // 0.1 Hz at Freq 0 to 10 kHz at Freq 1, as cycles per sample.
  s.baseIncrement =
      modulatorFrequency(double(deviceParameter(context, ModulatorSlot::Freq))) / double(context.sampleRate);
  s.envelope = envelopeSteps(deviceParameter(context, ModulatorSlot::FmAttack),
                             deviceParameter(context, ModulatorSlot::FmRelease), context.sampleRate);
  s.fmOctaves = 16.0f * (deviceParameter(context, ModulatorSlot::FmDepth) - 0.5f);
  return s;
}

void Modulator::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  const Settings& s = settings.get(context, settingsFor);
  const float depth = s.depth;
  const float oscGain = s.oscGain;
  const float dryGain = s.dryGain;
  const float spreadOffset = s.spreadOffset;
  const double baseIncrement = s.baseIncrement;
  const EnvelopeSteps steps = s.envelope;
  const float fmOctaves = s.fmOctaves;
  constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

  double p = phase;
  float envL = envelopeLeft;
  float envR = envelopeRight;
  // In chunks of two passes: the envelopes and the phase, which carry from sample to sample, and
  // then the oscillators and the mix, which depend on nothing but the sample and its angle.
  constexpr int32_t kChunk = 64;
  float angleL[kChunk];
  float angleR[kChunk];
  for (int32_t start = 0; start < count; start += kChunk) {
    const int32_t n = std::min(kChunk, count - start);
    float* const l = left + start;
    float* const r = right + start;
    for (int32_t i = 0; i < n; ++i) {
      envL = followEnvelope(envL, std::fabs(l[i]), steps);
      envR = followEnvelope(envR, std::fabs(r[i]), steps);
      // The envelope saturates at 0.5: louder input bends the rate no further. A bend of 0 (FM
      // Depth in the middle, or silence) is a factor of exactly 1.
      const float bend = fmOctaves * std::min(2.0f * std::max(envL, envR), 1.0f);
      const float fm = bend == 0.0f ? 1.0f : math::exp2(bend);
      p += double(fm) * baseIncrement;
      // Only a phase that has reached a whole cycle wraps: between 0 and 1 the whole part is 0,
      // and skipping its floor shortens the chain from one sample to the next.
      if (!(p > 0.0 && p < 1.0)) p -= math::floor(p);
      angleL[i] = twoPi * float(p);
      angleR[i] = twoPi * float(p + double(spreadOffset));
    }
    // The angles are within [-pi, 3 pi] or NaN, so the sine needs no range checks.
    if (spreadOffset == 0.0f) {
      // Both channels share one oscillator: p is never -0, so p + 0 is p.
      for (int32_t i = 0; i < n; ++i) {
        const float a = math::detail::sinWithinRange(angleL[i]);
        l[i] = l[i] * (depth * a + dryGain) + oscGain * a;
        r[i] = r[i] * (depth * a + dryGain) + oscGain * a;
      }
    } else {
      for (int32_t i = 0; i < n; ++i) {
        const float a = math::detail::sinWithinRange(angleL[i]);
        const float b = math::detail::sinWithinRange(angleR[i]);
        l[i] = l[i] * (depth * a + dryGain) + oscGain * a;
        r[i] = r[i] * (depth * b + dryGain) + oscGain * b;
      }
    }
  }
  // A non-finite input must not leave the oscillator stuck.
  phase = std::isfinite(p) ? p : 0.0;
  envelopeLeft = std::isfinite(envL) ? envL : 0.0f;
  envelopeRight = std::isfinite(envR) ? envR : 0.0f;
}

}  // namespace fz
