#pragma once
// The tangent of a double. x = k * pi/2 + r with k the nearest whole number and |r| <= pi/4, r
// worked out with pi/2 in three parts (the first two short enough that k times each is exact),
// then sin r and cos r from their Taylor series, cut off where the next term is below 1e-21 of
// the sum: tan x = sin r / cos r for an even k, -cos r / sin r for an odd one. For |x| > 2^20,
// far beyond the filter angles it serves (below pi/2), the reduction would no longer be exact and
// the answer is NaN, as for infinities and NaN.

#include <cmath>
#include <cstdint>
#include <limits>

#include "math/Reduction.h"

namespace fz::math {

inline double tan(double x) {
  if (!(std::fabs(x) <= 1048576.0)) return std::numeric_limits<double>::quiet_NaN();
  constexpr double kTwoOverPi = 0.6366197723675814;
  constexpr double kHalfPiHigh = 1.5707963267341256;       // pi/2 to 33 bits
  constexpr double kHalfPiMiddle = 6.077100506303966e-11;  // the next 33 bits
  constexpr double kHalfPiLow = 2.0222662487959506e-21;    // the rest
  const double k = detail::nearestWhole(x * kTwoOverPi);
  const double r = ((x - k * kHalfPiHigh) - k * kHalfPiMiddle) - k * kHalfPiLow;
  const double t = r * r;
  const double sine =
      r + r * t *
              (-0.16666666666666666 +
               t * (0.008333333333333333 +
                    t * (-0.0001984126984126984 +
                         t * (2.7557319223985893e-06 +
                              t * (-2.505210838544172e-08 +
                                   t * (1.6059043836821613e-10 +
                                        t * (-7.647163731819816e-13 +
                                             t * (2.8114572543455206e-15 + t * -8.22063524662433e-18))))))));
  const double cosine =
      (1.0 - 0.5 * t) + t * t *
                            (0.041666666666666664 +
                             t * (-0.001388888888888889 +
                                  t * (2.48015873015873e-05 +
                                       t * (-2.755731922398589e-07 +
                                            t * (2.08767569878681e-09 +
                                                 t * (-1.1470745597729725e-11 +
                                                      t * (4.779477332387385e-14 + t * -1.5619206968586225e-16)))))));
  const bool odd = (static_cast<int64_t>(k) & 1) != 0;
  return odd ? -cosine / sine : sine / cosine;
}

}  // namespace fz::math
