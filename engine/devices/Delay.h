#pragma once

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"

namespace fz {

// A tempo-synced stereo feedback delay used as a send: gliding delay time, stereo spread of the two
// times, soft-clipped feedback, and separate send and return gains. Its echoes outlast its steps.
class Delay final : public Module {
 public:
  // Sizes the lines to 8.5 seconds rounded up to a power of two: the only allocation of any device.
  void prepare(float sampleRate) override;
  // Empties the lines (what was written reads as silence); the delay time and the write
  // position run on.
  void reset() override;
  // The engine calls processDelay instead.
  void process(float*, float*, int32_t, const DeviceContext&, const HistoryBuffer&) override {}
  // Delays the send signal (scaled by inputLevel) in place: input in, delayed signal out.
  void processDelay(float* left, float* right, int32_t count, const DeviceContext& context, float inputLevel);
  // True when nothing audible has been written into or read from the lines for a whole line
  // length, so every echo has died away and the engine may stop calling the device.
  bool tailFinished() const;

  std::vector<float> lineLeft;
  std::vector<float> lineRight;
  int32_t lineMask = 0;          // line length - 1 (a power of two)
  int64_t writeIndex = 0;        // samples written so far; sample n lives at index n & lineMask
  int64_t validFrom = 0;         // samples written before this one read as silence
  double smoothedTime = 1000.0;  // current delay time in samples, gliding towards the target
  float peak = 0.0f;             // largest |delayed left| + |delayed right| of the last call
  // Consecutive samples in which nothing above the silence threshold was written or read. Empty
  // lines count as silent for a whole line length.
  int64_t quietSamples = 1;

 private:
  struct Settings {
    double time;   // the Time setting in samples
    double glide;  // share of the way to the target time per sample
    double factorLeft;
    double factorRight;
  };
  static Settings settingsFor(const DeviceContext& context);
  SlotSettings<Settings> settings;
};

}  // namespace fz
