#include "tools/frizzet-host/Levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fz::tool {

namespace {
double decibels(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -INFINITY; }
}  // namespace

void LevelMeter::add(const float* samples, size_t frames) {
  for (size_t n = 0; n < frames; ++n) {
    const float x = samples[n];
    ++count;
    if (!std::isfinite(x)) {
      ++measured.nonFinite;
      continue;
    }
    measured.peak = std::max(measured.peak, std::fabs(x));
    sum += static_cast<double>(x) * x;
  }
}

Level LevelMeter::level() const {
  Level result = measured;
  result.rms = count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
  return result;
}

std::string levelLine(const std::string& what, const Level& level) {
  char text[256];
  std::snprintf(text, sizeof text, "%s: peak %.6f (%.1f dBFS), RMS %.6f (%.1f dBFS)", what.c_str(),
                static_cast<double>(level.peak), decibels(level.peak), level.rms, decibels(level.rms));
  std::string line = text;
  if (level.nonFinite) line += ", " + std::to_string(level.nonFinite) + " samples not finite";
  return line;
}

}  // namespace fz::tool
