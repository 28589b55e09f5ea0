#pragma once
// A picture of a render: Frizzet's step grid on top, in time with the input and output waveforms
// below; beats and bars marked through all of it.

#include <optional>
#include <string>
#include <vector>

#include "tools/frizzet-host/FrizzetPattern.h"
#include "tools/frizzet-host/Render.h"
#include "tools/frizzet-host/StepTimeline.h"
#include "tools/frizzet-host/WaveformSummary.h"

namespace fz::tool {

struct PictureSteps {
  FrizzetPattern pattern;
  std::vector<StepRun> timeline;  // stepTimeline of the render
};

// The columns of the picture's waveform lanes, one for each pixel.
inline constexpr size_t kPictureColumns = 1096;

// Draws the picture and writes it as PNG to the open descriptor (which stays open); path is for
// the messages. Throws Failure when the PNG cannot be written.
// The lanes are summaries of kPictureColumns columns over the render's frames (input and tail).
void writeRenderPicture(int descriptor, const std::string& path, const std::string& title, const WaveformSummary& input,
                        const WaveformSummary& output, size_t frames, double sampleRate, const HostSetup& host,
                        const std::optional<PictureSteps>& steps);

}  // namespace fz::tool
