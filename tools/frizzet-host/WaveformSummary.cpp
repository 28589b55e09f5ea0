#include "tools/frizzet-host/WaveformSummary.h"

#include <algorithm>
#include <cmath>

namespace fz::tool {

WaveformSummary::WaveformSummary(size_t columns, size_t spanFrames, size_t channelCount)
    : columnCount(columns), span(spanFrames), channels(channelCount, std::vector<WaveformColumn>(columns)) {}

size_t WaveformSummary::firstFrame(size_t column) const {
  return static_cast<size_t>(static_cast<double>(column) / static_cast<double>(columnCount) *
                             static_cast<double>(span));
}

size_t WaveformSummary::endFrame(size_t column) const {
  return std::max(firstFrame(column) + 1, firstFrame(column + 1));
}

void WaveformSummary::add(const float* const* buffers, size_t frames) {
  for (size_t n = 0; n < frames; ++n, ++position) {
    while (firstOpen < columnCount && endFrame(firstOpen) <= position) ++firstOpen;
    for (size_t column = firstOpen; column < columnCount && firstFrame(column) <= position; ++column) {
      for (size_t c = 0; c < channels.size(); ++c) {
        WaveformColumn& summary = channels[c][column];
        summary.reached = true;
        const float x = buffers[c][n];
        if (!std::isfinite(x)) continue;
        summary.low = std::min(summary.low, x);
        summary.high = std::max(summary.high, x);
      }
    }
  }
}

}  // namespace fz::tool
