#include "tools/frizzet-host/RenderLimits.h"

#include <cstdio>
#include <string>

#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

void checkRenderDuration(int64_t frames, double sampleRate) {
  const double hours = static_cast<double>(frames) / sampleRate / 3600.0;
  if (hours <= kLongestRenderHours) return;
  char text[160];
  std::snprintf(text, sizeof text, "the render would last %.1f hours (input and tail); at most %.0f hours are rendered",
                hours, kLongestRenderHours);
  throw BadInput(text);
}

void checkRenderFrames(int64_t frames) {
  if (frames <= kMostRenderFrames) return;
  throw BadInput("the render would be " + std::to_string(frames) + " frames long (input and tail); at most " +
                 std::to_string(kMostRenderFrames) + " frames are rendered");
}

std::string renderLimitsText() {
  return "A render (the input or the loop, and the tail) is processed in blocks and held in no more\n"
         "memory however long it is. It is refused beyond 24 hours of audio and beyond " +
         std::to_string(kMostRenderFrames) +
         "\nframes, and so is an output its format cannot hold (WAV and AIFF files hold at most 4 GiB of\n"
         "samples, FLAC at most 655350 Hz, Ogg at most 200000 Hz), all before the render starts.";
}

}  // namespace fz::tool
