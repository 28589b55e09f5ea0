#pragma once
// Which step Frizzet's sequencer plays when, worked out from the pattern's settings and the
// render's host in the way the step clock does, for drawing the steps in time with the audio.

#include <cstdint>
#include <vector>

#include "tools/frizzet-host/FrizzetPattern.h"
#include "tools/frizzet-host/Render.h"

namespace fz::tool {

inline constexpr int32_t kTimelineResolution = 32;  // frames, as the engine's sub-blocks

// A stretch of the render that plays one step (or -1 for none), from its first frame to the next
// run's.
struct StepRun {
  size_t firstFrame = 0;
  int32_t step = -1;
};

// The runs of a render of that many frames, found at every 32nd frame.
std::vector<StepRun> stepTimeline(const FrizzetPattern& pattern, const RenderPlan& plan, double sampleRate,
                                  size_t frames);

}  // namespace fz::tool
