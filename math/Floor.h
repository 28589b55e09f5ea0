#pragma once
// The largest whole number not above x, without a library call: ARMv7 and baseline x86-64 have
// no instruction that rounds to a whole number, and their std::floor is a call into libm.

#include <cmath>

namespace fz::math {

// Exactly std::floor(x), signed zeros, infinities and NaN included.
inline float floor(float x) {
#if defined(__aarch64__)
  return std::floor(x);  // one instruction
#else
  constexpr float kWhole = 8388608.0f;  // 2^23: every float from here on is a whole number
  const float a = std::fabs(x);
  // Below 2^23, adding and taking away 2^23 rounds to a whole number (halves to even); one that
  // came out above x steps down by one.
  const float rounded = std::copysign((a + kWhole) - kWhole, x);
  const float down = rounded > x ? rounded - 1.0f : rounded;
  return a < kWhole ? down : x;
#endif
}

inline double floor(double x) {
#if defined(__aarch64__)
  return std::floor(x);
#else
  constexpr double kWhole = 4503599627370496.0;  // 2^52
  const double a = std::fabs(x);
  const double rounded = std::copysign((a + kWhole) - kWhole, x);
  const double down = rounded > x ? rounded - 1.0 : rounded;
  return a < kWhole ? down : x;
#endif
}

// Exactly std::ceil(x): the negated floor of -x, which rounds the same way mirrored.
inline double ceil(double x) { return -floor(-x); }

}  // namespace fz::math
