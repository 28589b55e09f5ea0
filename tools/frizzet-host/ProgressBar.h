#pragma once
// A progress bar on standard error for renders that take a while: drawn only when standard error
// is a terminal and only once a second has passed, so short renders and logs stay clean.

#include <chrono>

namespace fz::tool {

class ProgressBar {
 public:
  // enabled false (--quiet) draws nothing at all.
  explicit ProgressBar(bool enabled);
  ~ProgressBar();  // ends the bar's line if one was drawn
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void update(double fraction);

 private:
  bool enabled;
  bool drawn = false;
  int lastPercent = -1;
  std::chrono::steady_clock::time_point start;
};

}  // namespace fz::tool
