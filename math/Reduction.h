#pragma once
// The steps the exponential, logarithm and sine share: rounding to the nearest whole number for
// range reduction, and powers of two built from their exponent bits.

#include <bit>
#include <cstdint>

namespace fz::math::detail {

// x rounded to the nearest whole number, halves to even, for |x| < 2^51: adding 1.5 * 2^52 leaves
// no bit below the units, taking it away again gives the whole number. Exact, and no call.
inline constexpr double kNearestWholeShift = 6755399441055744.0;
inline double nearestWhole(double x) { return (x + kNearestWholeShift) - kNearestWholeShift; }

// 2^k for a k of a normal double, -1022 <= k <= 1023.
inline double powerOfTwo(int32_t k) {
  return std::bit_cast<double>(static_cast<uint64_t>(static_cast<int64_t>(k) + 1023) << 52);
}

// p * 2^k with one rounding at most, for p in [1/2, 2] and -1100 < k < 1100: results below the
// normal range are scaled in two steps, so only the last step rounds (to a subnormal or zero).
inline double scaleByPowerOfTwo(double p, int32_t k) {
  if (k > 1023) return p * powerOfTwo(1023) * powerOfTwo(k - 1023);
  if (k < -1021) return p * powerOfTwo(k + 1000) * powerOfTwo(-1000);
  return p * powerOfTwo(k);
}

}  // namespace fz::math::detail
