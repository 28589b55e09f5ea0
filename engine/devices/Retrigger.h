#pragma once

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

// Repeats the beginning of the material since the trigger, with a repeat length that glides
// exponentially from a start length to an end length and a decay per repeat.
class Retrigger final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::Retrigger;  // its row in the device catalog

  void trigger(const DeviceContext& context) override;
  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;
  bool needsHistory() const override { return true; }

 private:
  friend struct testing::Probe;
  double repeatPhase = 0.0;   // samples into the current repeat
  double repeatLength = 0.0;  // length of the current repeat in samples
  int32_t repeatCount = 0;    // repeats started since the trigger
  struct Settings {
    double logStart;    // log of the first repeat's length
    double logEnd;      // log of the length the repeats glide to
    double transition;  // samples of the glide
  };
  static Settings settingsFor(const DeviceContext& context);
  // Repeat length for a repeat that begins t samples after the trigger.
  double lengthAt(const DeviceContext& context, double t);
  SlotSettings<Settings> settings;
};

}  // namespace fz
