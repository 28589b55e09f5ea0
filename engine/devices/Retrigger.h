#pragma once

#include "engine/Module.h"

namespace fz {

class Retrigger final : public Module {
public:
  void process(float* left, float* right, int32_t count, const DeviceContext& context,
               const HistoryBuffer& history) override;
  bool needsHistory() const override { return true; }
};

}  // namespace fz
