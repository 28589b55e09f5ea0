// choiceIndex gives what rounding with the library and clamping gives, for every kind of value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/devices/ChoiceIndex.h"

namespace {

int32_t roundedAndClamped(float plain, int32_t lo, int32_t hi) {
  const float r = std::round(plain);
  if (!(r >= static_cast<float>(lo))) return lo;
  if (r > static_cast<float>(hi)) return hi;
  return static_cast<int32_t>(r);
}

TEST(ChoiceIndex, MatchesRoundingAndClampingEverywhere) {
  std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               1e30f,
                               -1e30f,
                               16777217.0f,
                               -0.0f,
                               1e-40f};
  // Every half step and its neighbours on both sides.
  for (int k = -60; k <= 60; ++k) {
    const float half = 0.5f * float(k);
    values.insert(values.end(), {half, std::nextafter(half, -100.0f), std::nextafter(half, 100.0f)});
  }
  uint32_t state = 7;
  for (int n = 0; n < 200000; ++n) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    values.push_back(40.0f * (float(state >> 8) / 16777216.0f) - 20.0f);
  }
  struct Range {
    int32_t lo;
    int32_t hi;
  };
  for (const Range range :
       {Range{0, 1}, Range{0, 2}, Range{0, 4}, Range{0, 9}, Range{1, 8}, Range{2, 8}, Range{3, 3}}) {
    for (const float v : values) {
      ASSERT_EQ(choiceIndex(v, range.lo, range.hi), roundedAndClamped(v, range.lo, range.hi))
          << v << " in " << range.lo << ".." << range.hi;
    }
  }
}

}  // namespace
