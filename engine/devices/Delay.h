#pragma once

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

// A tempo-synced stereo feedback delay used as a send: gliding delay time, stereo spread of the two
// times, soft-clipped feedback, and separate send and return gains. Its echoes outlast its steps.
class Delay final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::Delay;  // its row in the device catalog

  // Sizes the lines to 8.5 seconds rounded up to a power of two: the only allocation of any device.
  void prepare(float sampleRate) override;
  // Empties the lines (what was written reads as silence); the delay time and the write
  // position run on.
  void reset() override;
  // Delays the send signal (scaled by the context's inputLevel) in place: input in, delayed
  // signal out.
  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;
  bool isSend() const override { return true; }
  // True when nothing audible has been written into or read from the lines for a whole line
  // length, so every echo has died away and the engine may stop calling the device.
  bool tailFinished() const override;

 private:
  friend struct testing::Probe;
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
  struct Settings {
    double time;   // the Time setting in samples
    double glide;  // share of the way to the target time per sample
    double factorLeft;
    double factorRight;
  };
  // What stays the same over one call.
  struct Run {
    double maxDelay;
    double target;  // the delay time the glide goes to
    double glide;
    double factorLeft;
    double factorRight;
    float sendGain;
    float feedback;
    float returnGain;
  };
  static Settings settingsFor(const DeviceContext& context);
  // Up to kSubBlock samples in place; each returns the largest |left| + |right| delayed.
  float delayRun(float* left, float* right, int32_t count, const Run& run);
  float delayRunSampleBySample(float* left, float* right, int32_t count, const Run& run, const double* readLeft,
                               const double* readRight);
  float delayRunInStages(float* left, float* right, int32_t count, const Run& run, const double* readLeft,
                         const double* readRight);
  // Where a channel reads during a full run whose delay time stands still: position first + i +
  // fraction for sample i.
  struct SteadyReads {
    int64_t first;
    float fraction;
  };
  // True, with the reads, when a full run at a delay of delay samples reads steadily (as
  // readSteadily finds) and only before the run's first write.
  bool steadyReads(double delay, SteadyReads& reads) const;
  float delayRunSteadily(float* left, float* right, const Run& run, SteadyReads readsLeft, SteadyReads readsRight);
  // Reads that advance by exactly one sample each from a stretch of the line that is valid
  // throughout: one copy of the stretch and an interpolation that vectorizes. False, with
  // nothing read, for any other reads.
  bool readSteadily(const float* line, const double* reads, int32_t count, float* out) const;
  // Counts a quiet sample (or starts counting again) and gives |yL| + |yR|.
  float trackQuiet(float wL, float wR, float yL, float yR);
  SlotSettings<Settings> settings;
};

}  // namespace fz
