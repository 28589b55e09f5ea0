#pragma once
// Cuts the recent past into slices of random length and plays them in a random order: each
// slice repeats the previous one, comes from further back in the history, or is the live
// signal, and may play backwards.

#include "engine/devices/Module.h"
#include "engine/devices/TestProbe.h"

namespace fz {

class Shuffler final : public Module {
 public:
  static constexpr int32_t kType = DeviceType::Shuffler;  // its row in the device catalog

  void trigger(const DeviceContext& context) override;
  void process(float* left, float* right, int32_t count, const DeviceContext& context) override;
  bool needsHistory() const override { return true; }

  double previousStart = 0.0;  // sliceStart of the last slice (0: none)

 private:
  friend struct testing::Probe;
  double sliceStart = 0.0;   // history position where the current slice begins
  double slicePos = 0.0;     // samples played of the current slice
  double sliceLength = 1.0;  // length of the current slice in samples
  bool reversed = false;     // the current slice plays backwards
  // Chooses the next slice starting at history position realPos; size is the history length.
  void newSlice(const DeviceContext& context, double realPos, double size);
};

}  // namespace fz
