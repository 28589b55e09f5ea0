#pragma once
// What the engine hands every device call.

#include <cstdint>

namespace fz {

struct DeviceContext {
  float sampleRate = 44100.0f;
  double samplesPerBar = 88200.0;     // 240 / tempo * sample rate
  const float* parameters = nullptr;  // the 14 plain values of the device's block
  uint32_t* generator = nullptr;      // the engine's shared random state
  int32_t type = 0;                   // DeviceType of the device being called
};

}  // namespace fz
