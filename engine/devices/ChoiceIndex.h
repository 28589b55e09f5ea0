#pragma once
// Plain values that select something (a mode, a choice, a count) as a whole number in a range.

#include <cstdint>

// round(plain), halves away from zero, clamped to lo..hi; a value that is not a number gives lo.
// Computed without the library's rounding, which is a call on processors without a rounding
// instruction: a value a whole step or more outside the range gives its end at once, and within
// that the value is small enough that its whole part and the rest are exact.
inline int32_t choiceIndex(float plain, int32_t lo, int32_t hi) {
  if (!(plain > static_cast<float>(lo) - 1.0f)) return lo;
  if (plain >= static_cast<float>(hi) + 1.0f) return hi;
  auto r = static_cast<int32_t>(plain);  // toward zero
  const float rest = plain - static_cast<float>(r);
  if (rest >= 0.5f) {
    ++r;
  } else if (rest <= -0.5f) {
    --r;
  }
  return r < lo ? lo : (r > hi ? hi : r);
}
