#include "tools/frizzet-host/SpectrogramSummary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fz::tool {

namespace {

constexpr size_t kMostWindowsPerColumn = 4;
constexpr double kLowestFrequency = 30.0;
constexpr double kHighestFrequency = 20000.0;

// About 21 ms of audio at any rate: 1024 samples at 44.1 and 48 kHz.
size_t windowLength(double sampleRate) {
  size_t length = 256;
  while (length < 16384 && static_cast<double>(length) < sampleRate * 0.02) length *= 2;
  return length;
}

}  // namespace

SpectrogramSummary::SpectrogramSummary(size_t columnCount, size_t rowCount, size_t spanFrames, size_t channelCount,
                                       double sampleRate)
    : columns(columnCount),
      rows(rowCount),
      span(spanFrames),
      channels(channelCount),
      lowest(kLowestFrequency),
      highest(std::min(kHighestFrequency, 0.5 * sampleRate)),
      fft(windowLength(sampleRate)),
      hann(fft.size()),
      bandFirstBin(rowCount),
      bandLastBin(rowCount),
      recent(fft.size(), 0.0f),
      scratch(fft.size()),
      power(columnCount * rowCount, 0.0),
      windowsDone(columnCount, 0) {
  const size_t length = fft.size();
  // Up to four windows a column, but windows overlapping by no more than half their length.
  windowsPerColumn = std::clamp<size_t>(span / std::max<size_t>(columns * length / 2, 1), 1, kMostWindowsPerColumn);
  nextEnd = analysisEnd(0);
  for (size_t i = 0; i < length; ++i)
    hann[i] = static_cast<float>(
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length)));
  const double binWidth = sampleRate / static_cast<double>(length);
  const double ratio = highest / lowest;
  for (size_t r = 0; r < rows; ++r) {
    const double low = lowest * std::pow(ratio, static_cast<double>(r) / static_cast<double>(rows));
    const double high = lowest * std::pow(ratio, static_cast<double>(r + 1) / static_cast<double>(rows));
    // The bins whose centres lie in the band, or the nearest one where the band is narrower.
    const auto first = static_cast<size_t>(std::ceil(low / binWidth));
    const auto last = static_cast<size_t>(std::floor(high / binWidth));
    const auto nearest = static_cast<size_t>(std::lround(std::sqrt(low * high) / binWidth));
    bandFirstBin[r] = std::clamp<size_t>(first <= last ? first : nearest, 1, length / 2);
    bandLastBin[r] = std::clamp<size_t>(first <= last ? last : nearest, bandFirstBin[r], length / 2);
  }
}

// A window is analysed once the frames after its centre up to half its length (or the end of the
// render) have been seen; it takes the window's length of frames before that point.
double SpectrogramSummary::analysisEnd(size_t window) const {
  const double centre =
      (static_cast<double>(window) + 0.5) * static_cast<double>(span) / static_cast<double>(columns * windowsPerColumn);
  return std::min(centre + 0.5 * static_cast<double>(fft.size()), static_cast<double>(span));
}

void SpectrogramSummary::add(const float* const* buffers, size_t frames) {
  const size_t mask = fft.size() - 1;
  const size_t windows = columns * windowsPerColumn;
  for (size_t n = 0; n < frames; ++n) {
    float mixed = 0.0f;
    for (size_t c = 0; c < channels; ++c) {
      const float x = buffers[c][n];
      if (std::isfinite(x)) mixed += x;
    }
    recent[position & mask] = mixed / static_cast<float>(std::max<size_t>(channels, 1));
    ++position;
    while (nextWindow < windows && nextEnd <= static_cast<double>(position)) {
      analyse(nextWindow++);
      nextEnd = analysisEnd(nextWindow);
    }
  }
}

void SpectrogramSummary::analyse(size_t window) {
  const size_t length = fft.size();
  const size_t mask = length - 1;
  // The ring holds zeros where the render has not yet reached a full window.
  for (size_t i = 0; i < length; ++i) scratch[i] = {recent[(position + i) & mask] * hann[i], 0.0f};
  fft.transform(scratch.data());
  const size_t column = window / windowsPerColumn;
  for (size_t r = 0; r < rows; ++r) {
    double sum = 0.0;
    for (size_t bin = bandFirstBin[r]; bin <= bandLastBin[r]; ++bin) sum += std::norm(scratch[bin]);
    power[column * rows + r] += sum / static_cast<double>(bandLastBin[r] - bandFirstBin[r] + 1);
  }
  ++windowsDone[column];
}

double SpectrogramSummary::level(size_t column, size_t row) const {
  if (windowsDone[column] == 0) return -INFINITY;
  // A full-scale sine through the Hann window peaks at a quarter of the window's length.
  const double fullScale = 0.25 * static_cast<double>(fft.size());
  const double mean = power[column * rows + row] / static_cast<double>(windowsDone[column]);
  return 10.0 * std::log10(mean / (fullScale * fullScale) + 1e-30);
}

}  // namespace fz::tool
