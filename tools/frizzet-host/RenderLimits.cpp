#include "tools/frizzet-host/RenderLimits.h"

#include <cstdio>
#include <string>

#include "tools/frizzet-host/ToolError.h"

namespace tool {

void checkRenderDuration(int64_t frames, double sampleRate) {
  const double hours = static_cast<double>(frames) / sampleRate / 3600.0;
  if (hours <= kLongestRenderHours) return;
  char text[160];
  std::snprintf(text, sizeof text, "the render would last %.1f hours (input and tail); at most %.0f hours are rendered",
                hours, kLongestRenderHours);
  throw BadInput(text);
}

void checkRenderMemory(int64_t frames, double sampleRate) {
  if (frames <= kMostRenderFrames) return;
  char text[320];
  std::snprintf(text, sizeof text,
                "the render would be %lld frames long (input and tail, %.1f GiB held in memory); at most %lld frames "
                "(%.0f GiB; %.1f s at %.0f Hz) are rendered",
                static_cast<long long>(frames), static_cast<double>(frames) * kHeldBytesPerFrame / 1073741824.0,
                static_cast<long long>(kMostRenderFrames),
                static_cast<double>(kMostRenderFrames) * kHeldBytesPerFrame / 1073741824.0,
                static_cast<double>(kMostRenderFrames) / sampleRate, sampleRate);
  throw BadInput(text);
}

const char* renderLimitsText() {
  static_assert(kMostRenderFrames == 268435456 && kLongestRenderHours == 24.0, "the text states both");
  return "A render (the input or the loop, and the tail) is held in memory, about 16 bytes a frame:\n"
         "it is refused beyond 268435456 frames (4 GiB; 93 minutes at 48 kHz) and beyond 24 hours of\n"
         "audio, and so is an output its format cannot hold (WAV and AIFF files hold at most 4 GiB of\n"
         "samples, FLAC at most 655350 Hz, Ogg at most 200000 Hz), all before the render starts.";
}

}  // namespace tool
