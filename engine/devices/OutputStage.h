#pragma once
// What follows every device in the chain: its output filter (a trapezoidal state-variable filter),
// pan and volume. The engine keeps one per device.

#include <cstdint>

#include "engine/devices/DerivedSettings.h"
#include "engine/devices/DeviceContext.h"
#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"
#include "params/ParameterLayout.h"

namespace fz {

// The coefficients of the output filter.
struct FilterCoefficients {
  float a1 = 1.0f;
  float a2 = 0.0f;
  float a3 = 0.0f;
  float k = 1.0f;
};

// State and coefficients of one channel of the output filter.
struct FilterChannel {
  float s1 = 0.0f;
  float s2 = 0.0f;
  float a1 = 1.0f;
  float a2 = 0.0f;
  float a3 = 0.0f;
  float k = 1.0f;
};

// The gain of each channel after the filter: the volume times the pan's balance.
struct OutputGains {
  float left;
  float right;
};
inline OutputGains outputGains(float pan, float gain) {
  const PanGains balance = panGains(pan);
  return {gain * balance.left, gain * balance.right};
}

class OutputStage {
 public:
  // Filters one sub-block in place by filterType (0 Off, 1 low, 2 high, 3 band pass, 4 band stop;
  // above 4 reads as 4) with the Cutoff and Q of the context's block, then pans and scales it.
  void process(float* left, float* right, int32_t count, int32_t filterType, const DeviceContext& context, float pan,
               float gain);
  // The filter of process alone, for a caller that applies the gains in a pass of its own.
  void filter(float* left, float* right, int32_t count, int32_t filterType, const DeviceContext& context);
  // Clears the filter's state; its coefficients stay until the next filtered sub-block.
  void reset();

 private:
  friend struct testing::Probe;
  FilterChannel filterLeft;
  FilterChannel filterRight;
  // The filter's coefficients for its Cutoff, Q and the sample rate.
  DerivedSettings<FilterCoefficients, block::cutoff, 2> filterDesign;
};

}  // namespace fz
