#pragma once
// The one way the unit tests look inside the devices and the engine (each of them names
// fz::testing::Probe its friend).

#include "engine/Fade.h"
#include "engine/devices/OutputStage.h"

namespace fz::testing {

struct Probe {
  static FilterChannel& filterLeft(OutputStage& stage) { return stage.filterLeft; }
  static const FilterChannel& filterLeft(const OutputStage& stage) { return stage.filterLeft; }
  static const FilterChannel& filterRight(const OutputStage& stage) { return stage.filterRight; }
  static float level(const Fade& fade) { return fade.level; }
};

}  // namespace fz::testing
