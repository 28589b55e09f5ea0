#pragma once
// Logarithms. x = m * 2^e with m in [sqrt(1/2), sqrt(2)), and log2(m) = s * Q(s^2) with
// s = (m - 1) / (m + 1), |s| <= 0.1716, Q a polynomial fitted to it in relative error
// (math/derive-coefficients.py). m - 1 is exact, and the whole part e is kept apart so that pow
// can carry it without rounding.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace fz::math {

namespace detail {

// log2(x) = whole + fraction, for a finite x > 0: whole is a whole number, |fraction| <= 1/2.
struct Log2Parts {
  double whole;
  double fraction;
};

// m in [sqrt(1/2), sqrt(2)) and e with x = m * 2^e.
struct Mantissa {
  double m;
  int32_t e;
};

inline Mantissa splitMantissa(double x) {
  int32_t scaled = 0;
  if (x < 0x1p-1022) {  // subnormal: make it normal first
    x *= 0x1p54;
    scaled = 54;
  }
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  int32_t e = static_cast<int32_t>((bits >> 52) & 0x7ff) - 1023 - scaled;
  double m = std::bit_cast<double>((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);  // in [1, 2)
  if (m >= 1.4142135623730951) {
    m *= 0.5;
    ++e;
  }
  return {m, e};
}

// For a finite x > 0; the fraction to about 1 unit in the last place of a double.
inline Log2Parts log2Parts(double x) {
  const Mantissa split = splitMantissa(x);
  const double s = (split.m - 1.0) / (split.m + 1.0);
  const double t = s * s;
  const double q =
      2.8853900817779268 +
      t * (0.9617966939259898 +
           t * (0.5770780163454704 +
                t * (0.41219858585105534 +
                     t * (0.3205985339276143 +
                          t * (0.26233440167731775 + t * (0.22091186874895874 + t * 0.21367075933774463))))));
  return {static_cast<double>(split.e), s * q};
}

}  // namespace detail

// The natural logarithm: -infinity at 0, NaN below 0 and for NaN.
inline float log(float x) {
  if (!(x > 0.0f)) return x == 0.0f ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
  if (x == std::numeric_limits<float>::infinity()) return x;
  const detail::Mantissa split = detail::splitMantissa(x);
  const double s = (split.m - 1.0) / (split.m + 1.0);
  const double t = s * s;
  const double log2OfM =
      s * (2.88539008179008 +
           t * (0.9617966733502397 + t * (0.5770835832388845 + t * (0.41167282855816395 + t * 0.34072797998892856))));
  constexpr double kLnOf2 = 0.6931471805599453;
  return static_cast<float>((static_cast<double>(split.e) + log2OfM) * kLnOf2);
}

}  // namespace fz::math
