#pragma once
// How long a render may be. A render holds only blocks, so memory does not bound it; time does:
// no render lasts more than 24 hours of audio, nor more frames than 24 hours at the highest rate
// the built-in loop is made at (an input file may claim any rate), nor more than a frame count
// of this machine holds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace fz::tool {

inline constexpr double kLongestRenderHours = 24.0;
inline constexpr double kHighestLoopRate = 768000.0;
inline constexpr int64_t kMostRenderFrames = std::min<uint64_t>(
    static_cast<uint64_t>(kLongestRenderHours * 3600.0 * kHighestLoopRate), std::numeric_limits<size_t>::max());

// Throws BadInput, with the reason, when a render of that many frames (input and tail) at that
// rate lasts longer than 24 hours, or has more than kMostRenderFrames.
void checkRenderDuration(int64_t frames, double sampleRate);
void checkRenderFrames(int64_t frames);

// The limits as --help states them.
std::string renderLimitsText();

}  // namespace fz::tool
