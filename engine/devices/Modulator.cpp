#include "engine/devices/Modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "params/DeviceUnits.h"

namespace fz {

void Modulator::trigger(const DeviceContext&) { phase = 0.0; }

void Modulator::process(float* left, float* right, int32_t count, const DeviceContext& context, const HistoryBuffer&) {
  const float depth = deviceParameter(context, ModulatorSlot::Depth);
  const float oscGain = deviceParameter(context, ModulatorSlot::OscVolume) * 0.5f;
  const float dryGain = 1.0f - depth;
  const float spreadOffset = deviceParameter(context, ModulatorSlot::Spread) - 0.5f;
  // 0.1 Hz at Freq 0 to 10 kHz at Freq 1, as cycles per sample.
  const double baseIncrement =
      modulatorFrequency(double(deviceParameter(context, ModulatorSlot::Freq))) / double(context.sampleRate);
  const float attack = envelopeCoefficient(deviceParameter(context, ModulatorSlot::FmAttack), context.sampleRate);
  const float release = envelopeCoefficient(deviceParameter(context, ModulatorSlot::FmRelease), context.sampleRate);
  const float fmOctaves = 16.0f * (deviceParameter(context, ModulatorSlot::FmDepth) - 0.5f);
  constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

  double p = phase;
  float envL = envelopeLeft;
  float envR = envelopeRight;
  for (int32_t i = 0; i < count; ++i) {
    envL = followEnvelope(envL, std::fabs(left[i]), attack, release);
    envR = followEnvelope(envR, std::fabs(right[i]), attack, release);
    // The envelope saturates at 0.5: louder input bends the rate no further.
    const float fm = std::exp2(fmOctaves * std::min(2.0f * std::max(envL, envR), 1.0f));
    p += double(fm) * baseIncrement;
    p -= std::floor(p);
    const float a = std::sin(twoPi * float(p));
    const float b = std::sin(twoPi * float(p + double(spreadOffset)));
    left[i] = left[i] * (depth * a + dryGain) + oscGain * a;
    right[i] = right[i] * (depth * b + dryGain) + oscGain * b;
  }
  // A non-finite input must not leave the oscillator stuck.
  phase = std::isfinite(p) ? p : 0.0;
  envelopeLeft = std::isfinite(envL) ? envL : 0.0f;
  envelopeRight = std::isfinite(envR) ? envR : 0.0f;
}

}  // namespace fz
