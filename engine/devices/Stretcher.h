#pragma once
// Slows down the material recorded since the trigger without changing its pitch: grains started
// every half grain at a source position that moves at 5 to 100 per cent of real time.

#include <array>

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

class Stretcher final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::Stretcher;  // its row in the device catalog

  struct Grain {
    double grainStart = 0.0;   // sourcePos when the grain was started
    double grainAge = 0.0;     // samples played
    double grainLength = 1.0;  // length in samples
    bool grainActive = false;
  };

  void trigger(const DeviceContext& context) override;
  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;
  bool needsHistory() const override { return true; }

 private:
  friend struct testing::Probe;
  std::array<Grain, 3> grains{};
  double sourcePos = 0.0;       // source position relative to historyStart, in samples
  double spawnCountdown = 0.0;  // samples until the next grain is started
  float envelope = 0.0f;        // envelope follower of the mid signal
  struct Settings {
    double rate;       // source samples per output sample
    double grainBase;  // grain length before the envelope bends it, samples
    bool windowed;
    double edge;  // fade length as a share of the grain
    double gmOctaves;
    EnvelopeSteps envelope;  // the input follower's steps
    double jitter;
  };
  static Settings settingsFor(const DeviceContext& context);
  SlotSettings<Settings> settings;
};

}  // namespace fz
