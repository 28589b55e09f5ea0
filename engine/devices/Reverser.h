#pragma once

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

// Plays forward from the trigger point to a turning point, then backwards, bouncing between two
// points.
class Reverser final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::Reverser;  // its row in the device catalog

  void trigger(const DeviceContext& context) override;
  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;
  bool needsHistory() const override { return true; }

 private:
  friend struct testing::Probe;
  double offset = 0.0;    // read position relative to historyStart
  int32_t direction = 1;  // +1 forward, -1 backward
  struct Settings {
    double lo;  // the two turning points, samples after the trigger
    double hi;
  };
  static Settings settingsFor(const DeviceContext& context);
  SlotSettings<Settings> settings;
};

}  // namespace fz
