// The engine's own rounding gives what the library's gives, bit for bit, for every kind of value,
// and choiceIndex what rounding and clamping give; the choice of selectGreater (written out per
// processor) is the comparison's.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "params/ChoiceIndex.h"
#include "params/RoundHalfAway.h"
#include "params/SelectBits.h"

using namespace fz;

namespace {

uint32_t bitsOf(float x) {
  uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Specials, every half step within ±60 and its neighbours, values near 2^22 and 2^23, and many
// values drawn at random within ±5000 (the range of the Lofi's quantiser).
std::vector<float> testValues() {
  std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::max(),
                               1e30f,
                               -1e30f,
                               0.0f,
                               -0.0f,
                               1e-40f,
                               -1e-40f,
                               4194303.5f,
                               4194304.5f,
                               8388607.5f,
                               8388608.0f,
                               -8388607.5f,
                               16777217.0f};
  for (int k = -120; k <= 120; ++k) {
    const float half = 0.5f * float(k);
    values.insert(values.end(), {half, std::nextafter(half, -1000.0f), std::nextafter(half, 1000.0f)});
  }
  uint32_t state = 7;
  for (int n = 0; n < 300000; ++n) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    values.push_back(10000.0f * (float(state >> 8) / 16777216.0f) - 5000.0f);
  }
  return values;
}

TEST(Rounding, RoundHalfAwayIsTheLibrarysRound) {
  for (const float v : testValues()) {
    const float expected = std::round(v);
    if (std::isnan(expected)) {
      ASSERT_TRUE(std::isnan(roundHalfAway(v)));
    } else {
      ASSERT_EQ(bitsOf(roundHalfAway(v)), bitsOf(expected)) << v;
    }
  }
}

TEST(Rounding, ChoiceIndexIsRoundedAndClamped) {
  struct Range {
    int32_t lo;
    int32_t hi;
  };
  for (const Range range : {Range{0, 1}, Range{0, 4}, Range{1, 8}, Range{2, 8}, Range{3, 3}}) {
    for (const float v : testValues()) {
      const float r = std::round(v);
      const int32_t expected = !(r >= float(range.lo)) ? range.lo : (r > float(range.hi) ? range.hi : int32_t(r));
      ASSERT_EQ(choiceIndex(v, range.lo, range.hi), expected) << v;
    }
  }
}

// Every pair of special and ordinary values, both ways round: ifTrue exactly when a > b (never
// with a NaN), and the chosen value's bits unchanged, signed zeros and NaN among them.
TEST(Rounding, SelectGreaterChoosesAsTheComparisonDoes) {
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          0.5f,
                          1e-40f,
                          -1e-40f,
                          3e38f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (const float a : values) {
    for (const float b : values) {
      for (const float ifTrue : values) {
        const float ifFalse = -2.5f;
        const float expected = a > b ? ifTrue : ifFalse;
        EXPECT_EQ(bitsOf(selectGreater(a, b, ifTrue, ifFalse)), bitsOf(expected)) << a << " > " << b;
        EXPECT_EQ(bitsOf(selectGreater(a, b, ifFalse, ifTrue)), bitsOf(a > b ? ifFalse : ifTrue)) << a << " > " << b;
      }
    }
  }
}

}  // namespace
