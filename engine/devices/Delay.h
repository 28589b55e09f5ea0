#pragma once

#include "engine/Module.h"

namespace fz {

class Delay final : public Module {
public:
  void prepare(float sampleRate) override;
  void reset() override;
  // The engine calls processDelay instead.
  void process(float*, float*, int32_t, const DeviceContext&, const HistoryBuffer&) override {}
  // Delays the send signal (scaled by inputLevel) in place: input in, delayed signal out.
  void processDelay(float* left, float* right, int32_t count, const DeviceContext& context, float inputLevel);
  // True when every echo in the lines has died away, so the engine may stop calling the device.
  bool tailFinished() const;

  std::vector<float> lineLeft;
  std::vector<float> lineRight;
  int32_t lineMask = 0;
  int64_t writeIndex = 0;
  double smoothedTime = 1000.0;
  float peak = 0.0f;
};

}  // namespace fz
