#include "tools/frizzet-host/Levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tool {

namespace {
double decibels(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -INFINITY; }
}  // namespace

Level measureLevel(const std::vector<float>& samples) {
  Level level;
  double sum = 0.0;
  for (float x : samples) {
    if (!std::isfinite(x)) {
      ++level.nonFinite;
      continue;
    }
    level.peak = std::max(level.peak, std::fabs(x));
    sum += static_cast<double>(x) * x;
  }
  level.rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
  return level;
}

std::string levelLine(const std::string& what, const Level& level) {
  char text[256];
  std::snprintf(text, sizeof text, "%s: peak %.6f (%.1f dBFS), RMS %.6f (%.1f dBFS)", what.c_str(),
                static_cast<double>(level.peak), decibels(level.peak), level.rms, decibels(level.rms));
  std::string line = text;
  if (level.nonFinite) line += ", " + std::to_string(level.nonFinite) + " samples not finite";
  return line;
}

}  // namespace tool
