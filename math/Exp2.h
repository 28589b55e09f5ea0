#pragma once
// Powers of two and the natural exponential. x = k + r with k the nearest whole number and
// |r| <= 1/2 (exact), 2^k put straight into the exponent, and 2^r from polynomials fitted in
// relative error (math/derive-coefficients.py): in double beside a table of eighth powers of two,
// for the float functions in double on the whole of r, which leaves them within a hair of the
// correctly rounded float. The constant terms are exactly 1 and r is exactly 0 for a whole x, so
// 2^k comes out exact: tempo-synced lengths of whole powers of two are exact on every target.

#include <cmath>
#include <cstdint>
#include <limits>

#include "math/Reduction.h"

namespace fz::math {

namespace detail {

// 2^(j/8) for j = 0..7 as the nearest double and what it leaves over.
struct SplitDouble {
  double high;
  double low;
};
inline constexpr SplitDouble kEighthPowers[8] = {
    {1.0, 0.0},
    {1.0905077326652577, -3.046782079812471e-17},
    {1.189207115002721, 3.982015231465646e-17},
    {1.2968395546510096, 2.5382502794888315e-17},
    {1.4142135623730951, -9.667293313452913e-17},
    {1.5422108254079407, 7.949834809697621e-17},
    {1.681792830507429, 8.199010020581497e-17},
    {1.8340080864093424, 3.283107224245627e-17},
};

// 2^(whole + r) for a whole number |whole| < 1100 and |r| <= 5/8: r = e/8 + s with |s| <= 1/16,
// 2^s = 1 + q from a polynomial (fit within 1.5e-18), and 2^(e/8) from the table with its rest,
// so the sum rounds once at the end: within about half a unit in the last place.
inline double exp2Split(double whole, double r) {
  const double eighths = nearestWhole(8.0 * r);
  const double s = r - 0.125 * eighths;  // exact
  const double q =
      s *
      (0.6931471805599453 +
       s * (0.24022650695910072 +
            s * (0.05550410866482441 +
                 s * (0.009618129107626867 +
                      s * (0.0013333558120279078 + s * (0.00015403530453958977 +
                                                        s * (1.5253627593828788e-05 + s * 1.3215066383627083e-06)))))));
  const int32_t e = static_cast<int32_t>(eighths);
  const SplitDouble& t = kEighthPowers[e & 7];
  // e >> 3 is the whole part of e / 8 rounded down (an arithmetic shift).
  return scaleByPowerOfTwo(t.high + (t.high * q + t.low), static_cast<int32_t>(whole) + (e >> 3));
}

// 2^r for |r| <= 1/2 to 4.7e-11 relative, enough for a float.
inline double exp2Near0ForFloat(double r) {
  return 1.0 +
         r * (0.6931471807045535 +
              r * (0.24022651066586867 +
                   r * (0.0555041036593132 +
                        r * (0.009618038129091771 + r * (0.0013333935099327447 +
                                                         r * (0.00015466757112951175 + r * 1.5196147213104937e-05))))));
}

// 2^x in double for the float functions, x a finite double within [-160, 128].
inline double exp2ForFloat(double x) {
  const double k = nearestWhole(x);
  return exp2Near0ForFloat(x - k) * powerOfTwo(static_cast<int32_t>(k));
}

}  // namespace detail

// 2^x; 2^k exact for every whole k of the double range.
inline double exp2(double x) {
  if (!(x < 1024.0)) return x > 0.0 ? std::numeric_limits<double>::infinity() : x;  // NaN stays NaN
  if (x < -1080.0) return 0.0;                                                      // below half the smallest subnormal
  const double k = detail::nearestWhole(x);
  return detail::exp2Split(k, x - k);
}

inline float exp2(float x) {
  if (!(x < 128.0f)) return x > 0.0f ? std::numeric_limits<float>::infinity() : x;
  if (x < -160.0f) return 0.0f;
  return static_cast<float>(detail::exp2ForFloat(x));
}

// e^x in float.
inline float exp(float x) {
  constexpr double kLog2OfE = 1.4426950408889634;
  if (!(x < 89.0f)) return x > 0.0f ? std::numeric_limits<float>::infinity() : x;
  if (x < -110.0f) return 0.0f;
  return static_cast<float>(detail::exp2ForFloat(static_cast<double>(x) * kLog2OfE));
}

// e^x in double: x = k ln 2 + r with k the nearest whole number to x / ln 2, r worked out with
// ln 2 in two parts (the first short enough that k times it is exact), and 2^(r / ln 2) as above.
inline double exp(double x) {
  constexpr double kLog2OfE = 1.4426950408889634;
  constexpr double kLnOf2High = 0.6931471803691238, kLnOf2Low = 1.9082149292705877e-10;  // ln 2 to 32 bits and the rest
  if (!(x < 710.0)) return x > 0.0 ? std::numeric_limits<double>::infinity() : x;
  if (x < -750.0) return 0.0;
  const double k = detail::nearestWhole(x * kLog2OfE);
  const double r = (x - k * kLnOf2High) - k * kLnOf2Low;
  return detail::exp2Split(k, r * kLog2OfE);
}

}  // namespace fz::math
