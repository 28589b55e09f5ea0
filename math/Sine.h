#pragma once
// The sine of a float. x = k * pi/2 + r with k the nearest whole number and |r| <= pi/4, r worked
// out in double with pi/2 in two parts (the first short enough that k times it is exact), then
// sin r or cos r by the quadrant, each a polynomial in r^2 fitted in relative error
// (math/derive-coefficients.py). In double throughout, so the float result is within a hair of
// the correctly rounded one. For |x| > 2^20, far beyond any phase this code works out, the
// reduction would no longer be exact and the answer is 0; NaN for infinities and NaN.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "math/Reduction.h"

namespace fz::math {

namespace detail {

// The sine of a finite |x| <= 2^20 (NaN gives NaN). Where the target has double lanes, both
// polynomials are worked out and the quadrant picks one and the sign, so the function has no
// branch and loops of it vectorize.
inline float sinWithinRange(float x) {
  constexpr double kTwoOverPi = 0.6366197723675814;
  constexpr double kHalfPiHigh = 1.5707963267341256;    // pi/2 to 33 bits: k * kHalfPiHigh is exact
  constexpr double kHalfPiLow = 6.077100506506192e-11;  // pi/2 - kHalfPiHigh
  const double d = x;
  // k to the nearest whole number as nearestWhole does it; the shifted sum's lowest mantissa bits
  // are those of k's two's complement, the quadrant.
  const double shifted = d * kTwoOverPi + kNearestWholeShift;
  const double k = shifted - kNearestWholeShift;
  const uint64_t quadrant = std::bit_cast<uint64_t>(shifted) & 3;
  const double r = (d - k * kHalfPiHigh) - k * kHalfPiLow;
  const double t = r * r;
  const auto cosine = [t] {
    return (1.0 - 0.5 * t) +
           t * t *
               (0.041666666619486856 +
                t * (-0.0013888883499769075 + t * (2.47994600880779e-05 + t * -2.7205749575537523e-07)));
  };
  const auto sine = [r, t] {
    return r + r * t *
                   (-0.16666666640794892 +
                    t * (0.008333329304661245 + t * (-0.000198393122235019 + t * 2.718121265199336e-06)));
  };
#if defined(__arm__)
  // No double lanes to vectorize into (ARMv7): the quadrant picks the one polynomial to work out.
  const double y = (quadrant & 1) != 0 ? cosine() : sine();
  return static_cast<float>((quadrant & 2) != 0 ? -y : y);
#else
  // Both worked out, picked and signed in the bits (a negation flips the sign bit alone), which
  // compilers leave without a branch.
  const uint64_t pickCosine = 0 - (quadrant & 1);
  const uint64_t bits =
      (std::bit_cast<uint64_t>(cosine()) & pickCosine) | (std::bit_cast<uint64_t>(sine()) & ~pickCosine);
  return static_cast<float>(std::bit_cast<double>(bits ^ ((quadrant & 2) << 62)));
#endif
}

}  // namespace detail

inline float sin(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  if (!(std::fabs(x) <= 1048576.0f)) return 0.0f;
  return detail::sinWithinRange(x);
}

}  // namespace fz::math
