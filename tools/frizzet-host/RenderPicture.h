#pragma once
// A picture of a render: Frizzet's step grid on top, in time with the input and output waveforms
// below; beats and bars marked through all of it.

#include <optional>
#include <string>
#include <vector>

#include "tools/frizzet-host/AudioFile.h"
#include "tools/frizzet-host/FrizzetPattern.h"
#include "tools/frizzet-host/Render.h"

namespace tool {

struct PictureSteps {
  FrizzetPattern pattern;
  std::vector<int32_t> timeline;  // stepTimeline of the render
};

// Draws the picture and writes it as PNG to the open descriptor (which stays open); path is for
// the messages. Throws Failure when the PNG cannot be written.
void writeRenderPicture(int descriptor, const std::string& path, const std::string& title, const Audio& input,
                        const Audio& output, const HostSetup& host, const std::optional<PictureSteps>& steps);

}  // namespace tool
