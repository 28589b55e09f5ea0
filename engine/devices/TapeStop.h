#pragma once

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

// Varies the playback speed of the recent signal between full speed and standstill, like a tape
// machine stopping or starting, and fades the sound as it slows.
class TapeStop final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::TapeStop;  // its row in the device catalog

  enum PlayMode : int32_t { StopStart = 0, Stop = 1, StartStop = 2, Start = 3 };
  enum State : int32_t { SlowingDown = 0, SpeedingUp = 1, Stopped = 2, FullSpeed = 3 };

  void trigger(const DeviceContext& context) override;
  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;
  bool needsHistory() const override { return true; }

 private:
  friend struct testing::Probe;
  double readPos = 0.0;  // history position being played
  float speed = 1.0f;    // playback speed 0..1
  int32_t tapeState = SlowingDown;
  struct Settings {
    float decrement;  // speed lost per sample while slowing down
    float increment;  // speed gained per sample while speeding up
  };
  static Settings settingsFor(const DeviceContext& context);
  SlotSettings<Settings> settings;
};

}  // namespace fz
