#pragma once

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

// Ring and amplitude modulation by a sine oscillator whose rate the input's envelope bends by up to
// eight octaves; the right channel's oscillator can be phase-shifted against the left.
class Modulator final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::Modulator;  // its row in the device catalog

  // A step that starts the device starts the oscillator at phase 0.
  void trigger(const DeviceContext& context) override;
  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;

 private:
  friend struct testing::Probe;
  double phase = 0.0;         // oscillator phase in cycles, [0, 1)
  float envelopeLeft = 0.0f;  // followers of |left| and |right|
  float envelopeRight = 0.0f;
  struct Settings {
    float depth;
    float oscGain;
    float dryGain;
    float spreadOffset;      // phase of the right oscillator against the left, cycles
    double baseIncrement;    // cycles per sample before the envelope bends the rate
    EnvelopeSteps envelope;  // the input followers' steps
    float fmOctaves;
  };
  static Settings settingsFor(const DeviceContext& context);
  SlotSettings<Settings> settings;
};

}  // namespace fz
