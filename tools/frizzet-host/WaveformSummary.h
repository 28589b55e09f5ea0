#pragma once
// What a picture shows of a waveform: the lowest and highest sample of each column of the picture,
// gathered a block at a time while the render runs, so a picture of any length takes the same
// memory.

#include <cstddef>
#include <vector>

namespace fz::tool {

struct WaveformColumn {
  float low = 0.0f;
  float high = 0.0f;
  bool reached = false;  // whether any frame of the column was seen
};

class WaveformSummary {
 public:
  // columns cover spanFrames frames evenly; each column takes at least one frame, so a span
  // shorter than the columns draws a frame over several of them.
  WaveformSummary(size_t columns, size_t spanFrames, size_t channels);

  // The next frames of each channel; samples that are not finite are left out.
  void add(const float* const* buffers, size_t frames);

  size_t channelCount() const { return channels.size(); }
  const std::vector<WaveformColumn>& channel(size_t index) const { return channels[index]; }

 private:
  size_t firstFrame(size_t column) const;
  size_t endFrame(size_t column) const;

  size_t columnCount;
  size_t span;
  std::vector<std::vector<WaveformColumn>> channels;
  size_t position = 0;
  size_t firstOpen = 0;  // the first column that has not ended before position
};

}  // namespace fz::tool
