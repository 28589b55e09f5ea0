#pragma once
// How long a render may be. The render holds its input and its output in memory, about 16 bytes
// a frame (two channels of each, or a mono input, the two outputs and their mono mix), so its
// length in frames is bounded by what may be held; and no render lasts more than 24 hours of
// audio, however it is held.

#include <cstdint>

namespace tool {

inline constexpr double kLongestRenderHours = 24.0;
inline constexpr int64_t kMostRenderFrames = int64_t{1} << 28;  // 4 GiB held at 16 bytes a frame
inline constexpr double kHeldBytesPerFrame = 16.0;

// Throw BadInput, with the reason, when a render of that many frames (input and tail) at that
// rate lasts longer than 24 hours, or holds more than kMostRenderFrames.
void checkRenderDuration(int64_t frames, double sampleRate);
void checkRenderMemory(int64_t frames, double sampleRate);

// The limits as --help states them.
const char* renderLimitsText();

}  // namespace tool
