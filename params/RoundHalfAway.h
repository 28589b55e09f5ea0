#pragma once
// Rounding to the nearest whole number with halves away from zero, as std::round does, for the
// loops that round per sample or per sub-block.

#include <cmath>
#include <cstdint>

#include "params/SelectBits.h"

namespace fz {

// Exactly std::round(x), signed zeros and NaN included. Where the processor has no instruction
// for it (x86-64 without SSE4.1, ARMv7) std::round is a library call; here no call is made and
// loops over it vectorize.
inline float roundHalfAway(float x) {
#if defined(__aarch64__)
  return std::round(x);  // one instruction
#else
  constexpr float kWhole = 8388608.0f;  // 2^23: every float from here on is a whole number
  const float a = std::fabs(x);
  // Below 2^23, adding and taking away 2^23 rounds a to a whole number with halves to even; a
  // half left over goes up instead.
  const float even = (a + kWhole) - kWhole;
  const float rounded = std::copysign(even + (a - even >= 0.5f ? 1.0f : 0.0f), x);
  return selectBits(a < kWhole, rounded, x);  // x itself from 2^23 on, for infinities and NaN
#endif
}

}  // namespace fz
