#pragma once
// What the engine hands every device call.

#include <cstdint>

namespace fz {

struct HistoryBuffer;

struct DeviceContext {
  float sampleRate = 44100.0f;
  double samplesPerBar = 88200.0;     // 240 / tempo * sample rate
  const float* parameters = nullptr;  // the 14 plain values of the device's block
  uint32_t* generator = nullptr;      // the engine's shared random state
  int32_t type = 0;                   // DeviceType of the device being called
  // The recent chain signal at the device's place (empty for a device that needs none).
  const HistoryBuffer* history = nullptr;
  int64_t historyStart = 0;          // history position of the first sample after the last trigger
  int64_t elapsed = 0;               // samples since the last trigger
  float inputLevel = 1.0f;           // a send's share of its input: its fade level
  const float* gateSteps = nullptr;  // the 16 Gate Step plain values
};

}  // namespace fz
