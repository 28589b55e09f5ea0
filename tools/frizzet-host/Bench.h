#pragma once
// The processing cost of a plug-in: generated stereo audio through its processing call in blocks,
// with the host's transport playing, timed in the CPU time of the calling thread.

#include <cstdint>
#include <vector>

#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

struct BenchPlan {
  double sampleRate = 48000.0;
  int32_t blockSize = 256;
  double seconds = 10.0;  // audio per run
  int32_t runs = 5;
};

struct BenchResult {
  std::vector<double> nanosecondsPerFrame;  // one per run, in the order run
  double median = 0.0;
  double fastest = 0.0;
  double slowest = 0.0;
  // The share of one core the plug-in needs to keep up in real time, at the median cost.
  double realTimeShare = 0.0;
};

// A tone and noise in each channel, different between them, frames long.
std::vector<std::vector<float>> benchSignal(size_t frames, double sampleRate);

// Runs the plan on a plug-in whose sample rate and block size are set and that is resumed: one
// unmeasured run of up to a second first, then the measured runs, the signal repeated as long as
// a run lasts. Only the processing calls and the host callbacks it makes are on the clock.
BenchResult benchPlugin(HostedPlugin& plugin, const BenchPlan& plan);

}  // namespace fz::tool
