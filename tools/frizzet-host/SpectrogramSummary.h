#pragma once
// What a picture shows of a signal's spectrum: for each column of the picture, the level of each
// frequency band (bands spaced evenly on a logarithmic scale), averaged over one to four short
// windows spread across the column. It is gathered a block at a time while the render runs and keeps only
// the last window of samples, so a spectrum of any length takes the same memory.

#include <complex>
#include <cstddef>
#include <vector>

#include "tools/frizzet-host/Fft.h"

namespace fz::tool {

class SpectrogramSummary {
 public:
  // columns cover spanFrames frames evenly; rows are the bands from the lowest frequency up to
  // 20 kHz or half the sample rate, whichever is lower. The channels are mixed to one.
  SpectrogramSummary(size_t columns, size_t rows, size_t spanFrames, size_t channels, double sampleRate);

  // The next frames of each channel; samples that are not finite count as silence.
  void add(const float* const* buffers, size_t frames);

  size_t columnCount() const { return columns; }
  size_t rowCount() const { return rows; }
  double lowestFrequency() const { return lowest; }
  double highestFrequency() const { return highest; }
  // Whether any window of the column was analysed.
  bool reached(size_t column) const { return windowsDone[column] > 0; }
  // The band's level in dB, 0 for a full-scale sine; row 0 is the lowest band.
  double level(size_t column, size_t row) const;

 private:
  double analysisEnd(size_t window) const;
  void analyse(size_t window);

  size_t columns;
  size_t rows;
  size_t span;
  size_t channels;
  double lowest;
  double highest;
  Fft fft;
  std::vector<float> hann;
  std::vector<size_t> bandFirstBin, bandLastBin;  // the bins of each row, both included
  std::vector<float> recent;                      // the last fft.size() mixed samples, a ring
  std::vector<std::complex<float>> scratch;
  std::vector<double> power;        // columns x rows sums of the bands' mean power per window
  std::vector<size_t> windowsDone;  // per column
  size_t windowsPerColumn = 1;
  size_t position = 0;    // frames seen
  size_t nextWindow = 0;  // the first window not yet analysed
  double nextEnd = 0.0;   // the frames it needs seen
};

}  // namespace fz::tool
