#pragma once
// Plain values that select something (a mode, a choice, a count) as a whole number in a range.

#include <cstdint>

#include "params/RoundHalfAway.h"

namespace fz {

// round(plain), halves away from zero, clamped to lo..hi; a value that is not a number gives lo.
inline int32_t choiceIndex(float plain, int32_t lo, int32_t hi) {
  const float r = roundHalfAway(plain);
  if (!(r >= static_cast<float>(lo))) return lo;
  if (r > static_cast<float>(hi)) return hi;
  return static_cast<int32_t>(r);
}

}  // namespace fz
