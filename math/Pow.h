#pragma once
// x^y for x >= 0, as 2^(y * log2 x). The whole part of log2 x times y is kept as an exact sum of
// two doubles (the product's rounding error from y split into halves), so the reduced argument
// carries only the error of y times the fractional part of log2 x: within 2 units in the last
// place of a double for |y| <= 2 (the mappings' exponents are in [0, 1]), growing with y to about
// 52 at y = 64; the float version, in double throughout, within a hair of correct rounding.

#include <cmath>
#include <cstdint>
#include <limits>

#include "math/Exp2.h"
#include "math/Log.h"
#include "math/Reduction.h"

namespace fz::math {

// x^y for x >= 0 (NaN for x < 0): x^0 = 1 and 1^y = 1, 0^y = 0 for y > 0 and infinity for y < 0.
inline double pow(double x, double y) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (y == 0.0 || x == 1.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x < 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0) return y > 0.0 ? 0.0 : kInfinity;
  if (x == kInfinity) return y > 0.0 ? kInfinity : 0.0;
  if (std::isinf(y)) return (x > 1.0) == (y > 0.0) ? kInfinity : 0.0;
  const detail::Log2Parts log2OfX = detail::log2Parts(x);
  const double wholePart = y * log2OfX.whole;
  const double fractionPart = y * log2OfX.fraction;
  const double estimate = wholePart + fractionPart;
  if (!(std::fabs(estimate) < 1100.0)) return estimate > 0.0 ? kInfinity : 0.0;
  // y = high + low with 26-bit halves; the whole part has at most 11 bits, so both products and
  // the rounding error of wholePart worked out from them are exact (|y| < 2200 here).
  double wholeError = 0.0;
  if (log2OfX.whole != 0.0) {
    const double spread = 134217729.0 * y;  // 2^27 + 1
    const double high = spread - (spread - y);
    const double low = y - high;
    wholeError = (high * log2OfX.whole - wholePart) + low * log2OfX.whole;
  }
  const double k = detail::nearestWhole(estimate);
  const double r = ((wholePart - k) + fractionPart) + wholeError;
  return detail::exp2Split(k, r);
}

inline float pow(float x, float y) {
  return static_cast<float>(math::pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace fz::math
