#pragma once
// Trance gate: a pattern of 2 to 16 gate levels stepped through at the Step Time rate and
// applied as a smoothed gain.

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

class Gater final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::Gater;  // its row in the device catalog

  void trigger(const DeviceContext& context) override;
  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;

 private:
  friend struct testing::Probe;
  float gateLevel = 1.0f;  // the current gain
  struct Settings {
    double stepLength;  // samples per gate step
    int32_t stepCount;
    float glide;  // share of the way to the target level per sample
  };
  static Settings settingsFor(const DeviceContext& context);
  SlotSettings<Settings> settings;
};

}  // namespace fz
