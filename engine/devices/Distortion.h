#pragma once

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

// A waveshaper with four curves ("Razor", "Shape", "Fold", "Shift"), up to 48 dB of drive, a tilt
// tone control around 1800 Hz, and separate wet and dry levels.
class Distortion final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::Distortion;  // its row in the device catalog

  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;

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
  friend struct testing::Probe;
  float tone[2] = {0.0f, 0.0f};  // one-pole low-pass states of the tone control, left and right
  float dc[2] = {0.0f, 0.0f};    // DC-blocker states of the "Shift" curve, left and right
  static Shaping shapingFor(const DeviceContext& context);
  SlotSettings<Shaping> shaping;
};

}  // namespace fz
