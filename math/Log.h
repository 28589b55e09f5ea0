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

// log2(x) in double for the float functions, for a finite x > 0: the whole part plus a shorter
// fit of log2(m), within a hair of the correctly rounded float once scaled and rounded.
inline double log2ForFloat(float x) {
  const Mantissa split = splitMantissa(x);
  const double s = (split.m - 1.0) / (split.m + 1.0);
  const double t = s * s;
  const double log2OfM =
      s * (2.88539008179008 +
           t * (0.9617966733502397 + t * (0.5770835832388845 + t * (0.41167282855816395 + t * 0.34072797998892856))));
  return static_cast<double>(split.e) + log2OfM;
}

// The answer outside the finite x > 0 that the logarithms work out: -infinity at 0, NaN below 0
// and for NaN, infinity at infinity.
template <typename T>
bool logOutsideDomain(T x, T& answer) {
  if (x > T(0) && x < std::numeric_limits<T>::infinity()) return false;
  if (x == T(0)) {
    answer = -std::numeric_limits<T>::infinity();
  } else if (x > T(0)) {
    answer = x;
  } else {
    answer = std::numeric_limits<T>::quiet_NaN();
  }
  return true;
}

// log2(x) * scale as whole * scaleHigh + (whole * scaleLow + fraction * scale), with scaleHigh
// short enough that whole * scaleHigh is exact: the whole part adds no rounding of its own.
inline double scaledLog2(double x, double scale, double scaleHigh, double scaleLow) {
  const Log2Parts parts = log2Parts(x);
  return parts.whole * scaleHigh + (parts.whole * scaleLow + parts.fraction * scale);
}

}  // namespace detail

// The natural, binary and common logarithms: -infinity at 0, NaN below 0 and for NaN.
inline float log(float x) {
  float answer;
  if (detail::logOutsideDomain(x, answer)) return answer;
  constexpr double kLnOf2 = 0.6931471805599453;
  return static_cast<float>(detail::log2ForFloat(x) * kLnOf2);
}

inline float log2(float x) {
  float answer;
  if (detail::logOutsideDomain(x, answer)) return answer;
  return static_cast<float>(detail::log2ForFloat(x));
}

inline float log10(float x) {
  float answer;
  if (detail::logOutsideDomain(x, answer)) return answer;
  constexpr double kLog10Of2 = 0.3010299956639812;
  return static_cast<float>(detail::log2ForFloat(x) * kLog10Of2);
}

inline double log(double x) {
  double answer;
  if (detail::logOutsideDomain(x, answer)) return answer;
  // ln 2 = kHigh + kLow, kHigh to 32 bits.
  constexpr double kLnOf2 = 0.6931471805599453, kHigh = 0.6931471803691238, kLow = 1.9082149292705877e-10;
  return detail::scaledLog2(x, kLnOf2, kHigh, kLow);
}

inline double log2(double x) {
  double answer;
  if (detail::logOutsideDomain(x, answer)) return answer;
  const detail::Log2Parts parts = detail::log2Parts(x);
  return parts.whole + parts.fraction;
}

inline double log10(double x) {
  double answer;
  if (detail::logOutsideDomain(x, answer)) return answer;
  // log10(2) = kHigh + kLow, kHigh to 32 bits.
  constexpr double kLog10Of2 = 0.3010299956639812;
  constexpr double kHigh = 0.3010299955494702, kLow = 1.1451100898021838e-10;
  return detail::scaledLog2(x, kLog10Of2, kHigh, kLow);
}

}  // namespace fz::math
