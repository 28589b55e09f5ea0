#pragma once

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

// Sample-rate reduction by sample-and-hold, with the hold rate bent by the input's envelope, and
// resolution reduction by signed (mid-tread) or unsigned (mid-rise) quantisation.
class Lofi final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::Lofi;  // its row in the device catalog

  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;

 private:
  friend struct testing::Probe;
  double phase = 1.0;  // hold phase in cycles; starting at 1 captures the very first sample
  float holdLeft = 0.0f;
  float holdRight = 0.0f;
  float envelope = 0.0f;  // follower of the mid signal's magnitude
  struct Settings {
    float baseRate;  // hold rate before the envelope bends it, Hz
    float levels;
    float halfLevels;
    bool unsignedMode;
    float fmOctaves;
    EnvelopeSteps envelope;  // the input follower's steps
    double baseIncrement;    // hold phase step at the base rate
  };
  static Settings settingsFor(const DeviceContext& context);
  SlotSettings<Settings> settings;
};

}  // namespace fz
