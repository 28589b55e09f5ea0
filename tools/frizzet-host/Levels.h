#pragma once
// Peak and RMS level of a channel, and the line the tool prints for it.

#include <cstddef>
#include <string>

namespace fz::tool {

struct Level {
  float peak = 0.0f;
  double rms = 0.0;
  size_t nonFinite = 0;  // samples left out of peak and RMS
};

// Measures a channel a block at a time.
class LevelMeter {
 public:
  void add(const float* samples, size_t count);
  Level level() const;

 private:
  Level measured;
  double sum = 0.0;
  size_t count = 0;
};

// "WHAT: peak 0.501187 (-6.0 dBFS), RMS 0.1 (-20.0 dBFS)[, N samples not finite]".
std::string levelLine(const std::string& what, const Level& level);

}  // namespace fz::tool
