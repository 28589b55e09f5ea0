#pragma once

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"

namespace fz {

// A waveshaper with four curves ("Razor", "Shape", "Fold", "Shift"), up to 48 dB of drive, a tilt
// tone control around 1800 Hz, and separate wet and dry levels.
class Distortion final : public Module {
 public:
  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;

  float toneLeft = 0.0f;  // one-pole low-pass states of the tone control
  float toneRight = 0.0f;
  float dcLeft = 0.0f;  // DC-blocker states of the "Shift" curve
  float dcRight = 0.0f;

  // The curve and the constants its loop uses.
  struct Shaping {
    int32_t curve;
    float drive;
    float toneCoefficient;
    float lowGain;
    float highGain;
    float dry;
    float wet;  // Wet with the curve's makeup gain
  };

 private:
  static Shaping shapingFor(const DeviceContext& context);
  SlotSettings<Shaping> shaping;
};

}  // namespace fz
