#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/devices/Module.h"

namespace {

// A 16-sample history after 40 samples of a ramp: sample n holds n on the left and -n on the right.
fz::HistoryBuffer rampHistory() {
  fz::HistoryBuffer history;
  history.left.assign(16, 0.0f);
  history.right.assign(16, 0.0f);
  history.mask = 15;
  for (int64_t n = 0; n < 40; ++n) {
    history.left[size_t(n & 15)] = float(n);
    history.right[size_t(n & 15)] = -float(n);
  }
  history.writePos = 40;
  return history;
}

TEST(ReadHistory, EdgesAndInterpolation) {
  const fz::HistoryBuffer history = rampHistory();
  struct Case {
    double p;
    float expected;
  };
  // oldest = writePos - mask + 3 = 28, newest = writePos - 1 = 39.
  const Case cases[] = {
      {27.0, 0.0f},                    // older than the oldest: silence
      {27.99, 0.0f},                   //
      {28.0, 28.0f},                   // the oldest readable sample
      {33.25, 33.25f}, {39.0, 39.0f},  // the newest
      {39.5, 39.0f},                   // beyond the newest: the newest
      {1000.0, 39.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    const fz::StereoSample s = fz::readHistory(history, c.p);
    EXPECT_FLOAT_EQ(s.left, c.expected);
    EXPECT_FLOAT_EQ(s.right, -c.expected);
  }
}

TEST(ReadHistory, UnallocatedOrUndefinedPositionIsSilence) {
  const fz::HistoryBuffer empty;
  EXPECT_EQ(fz::readHistory(empty, 0.0).left, 0.0f);
  EXPECT_EQ(fz::readHistory(empty, 5.0).right, 0.0f);
  const fz::HistoryBuffer history = rampHistory();
  EXPECT_EQ(fz::readHistory(history, std::nan("")).left, 0.0f);
}

TEST(WriteHistory, WrapsAroundTheRingAsWritingSampleBySampleWould) {
  // Runs of every length from within the ring to more than it holds, starting anywhere.
  for (const int64_t start : {0, 5, 15, 16, 33}) {
    for (const int32_t count : {1, 7, 11, 16, 17, 40}) {
      SCOPED_TRACE(std::to_string(start) + " + " + std::to_string(count));
      fz::HistoryBuffer history = rampHistory();
      history.writePos = start;
      std::vector<float> left(static_cast<size_t>(count)), right(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        left[size_t(i)] = 100.0f + float(i);
        right[size_t(i)] = -100.0f - float(i);
      }
      fz::HistoryBuffer expected = history;
      for (int32_t i = 0; i < count; ++i) {
        expected.left[size_t((start + i) & 15)] = left[size_t(i)];
        expected.right[size_t((start + i) & 15)] = right[size_t(i)];
      }
      fz::writeHistory(history, left.data(), right.data(), count);
      EXPECT_EQ(history.writePos, start + count);
      EXPECT_EQ(history.left, expected.left);
      EXPECT_EQ(history.right, expected.right);
    }
  }
}

}  // namespace
