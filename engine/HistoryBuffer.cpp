#include <cmath>

#include "engine/Module.h"

namespace fz {

StereoSample readHistory(const HistoryBuffer& history, double p) {
  if (history.mask < 1) return {0.0f, 0.0f};
  // A margin of a few slots keeps the interpolation clear of the slots written next.
  const double oldest = static_cast<double>(history.writePos - history.mask + 3);
  if (!(p >= oldest)) return {0.0f, 0.0f};
  const double newest = static_cast<double>(history.writePos - 1);
  if (p > newest) p = newest;
  const double whole = std::floor(p);
  const float f = static_cast<float>(p - whole);
  const int64_t i = static_cast<int64_t>(whole);
  const size_t a = static_cast<size_t>(i & history.mask);
  const size_t b = static_cast<size_t>((i + 1) & history.mask);
  return {history.left[a] + (history.left[b] - history.left[a]) * f,
          history.right[a] + (history.right[b] - history.right[a]) * f};
}

}  // namespace fz
