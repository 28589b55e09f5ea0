#include "tools/frizzet-host/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace fz::tool {

namespace {
constexpr int kBarWidth = 40;
constexpr auto kQuietTime = std::chrono::seconds(1);
}  // namespace

ProgressBar::ProgressBar(bool isEnabled)
    : enabled(isEnabled && isatty(STDERR_FILENO) == 1), start(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
  if (drawn) std::fputc('\n', stderr);
}

void ProgressBar::update(double fraction) {
  if (!enabled) return;
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
  if (percent == lastPercent || std::chrono::steady_clock::now() - start < kQuietTime) return;
  lastPercent = percent;
  const int filled = percent * kBarWidth / 100;
  const std::string bar =
      std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '-');
  std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), percent);
  std::fflush(stderr);
  drawn = true;
}

}  // namespace fz::tool
