#pragma once
// What a picture keeps of one signal of the render (the input or the output): its waveform and
// its spectrum, both summaries of the picture's columns gathered a block at a time.

#include <cstddef>

#include "tools/frizzet-host/SpectrogramSummary.h"
#include "tools/frizzet-host/WaveformSummary.h"

namespace fz::tool {

// The columns of the picture's lanes, one for each pixel, and the bands of a spectrum lane, one
// for each pixel row.
inline constexpr size_t kPictureColumns = 1096;
inline constexpr size_t kSpectrumRows = 90;

struct PictureLane {
  PictureLane(size_t spanFrames, size_t channels, double sampleRate)
      : waveform(kPictureColumns, spanFrames, channels),
        spectrum(kPictureColumns, kSpectrumRows, spanFrames, channels, sampleRate) {}

  void add(const float* const* buffers, size_t frames) {
    waveform.add(buffers, frames);
    spectrum.add(buffers, frames);
  }

  size_t channelCount() const { return waveform.channelCount(); }

  WaveformSummary waveform;
  SpectrogramSummary spectrum;
};

}  // namespace fz::tool
