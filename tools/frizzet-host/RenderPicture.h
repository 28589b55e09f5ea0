#pragma once
// A picture of a render: Frizzet's step grid on top, in time with the input and output waveforms
// and their spectra below; beats and bars marked through the grid and the waveforms, and
// numbered in beats and in time below.

#include <optional>
#include <string>
#include <vector>

#include "tools/frizzet-host/FrizzetPattern.h"
#include "tools/frizzet-host/PictureLane.h"
#include "tools/frizzet-host/Render.h"
#include "tools/frizzet-host/StepTimeline.h"

namespace fz::tool {

struct PictureSteps {
  FrizzetPattern pattern;
  std::vector<StepRun> timeline;  // stepTimeline of the render
};

// Draws the picture and writes it as PNG to the open descriptor (which stays open); path is for
// the messages. Throws Failure when the PNG cannot be written.
// The lanes are summaries over the render's frames (input and tail).
void writeRenderPicture(int descriptor, const std::string& path, const std::string& title, const PictureLane& input,
                        const PictureLane& output, size_t frames, double sampleRate, const HostSetup& host,
                        const std::optional<PictureSteps>& steps);

}  // namespace fz::tool
