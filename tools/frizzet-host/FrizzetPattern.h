#pragma once
// Frizzet's step sequencer as a plug-in's parameters show it: the eleven step rows, the mutes and
// the grid settings, as plain values.

#include <array>
#include <cstdint>
#include <string>

#include "params/ParameterLayout.h"

#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

struct FrizzetPattern {
  int32_t trigger = TriggerHost;
  int32_t beats = 4;      // clamped to 1..8 as the step clock does
  int32_t divisions = 4;  // clamped to 2..8
  bool loop = true;
  float swing = 0.0f;
  std::array<std::array<int32_t, kPatternLength>, kDeviceTypeCount> steps{};  // StepValue
  std::array<bool, kDeviceTypeCount> muted{};

  int32_t stepCount() const { return beats * divisions; }
};

// Reads the pattern from a loaded Frizzet.
FrizzetPattern readPattern(HostedPlugin& plugin);

// The grid as text: a line with the settings, a legend, a header numbering the beats, then one
// row per device kind with one character per step ("X" Start, "=" Hold, "." Off), ":" between
// beats and "|" at bars of four beats, and "muted" after a muted row.
std::string patternGrid(const FrizzetPattern& pattern, const std::string& programName);

}  // namespace fz::tool
