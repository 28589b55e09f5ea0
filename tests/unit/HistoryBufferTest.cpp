#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/devices/Module.h"

namespace {

// A 16-sample history after 40 samples of a ramp that starts at position base: sample base + n
// holds n on the left and -n on the right.
fz::HistoryBuffer rampHistory(int64_t base = 0) {
  fz::HistoryBuffer history;
  history.left.assign(16, 0.0f);
  history.right.assign(16, 0.0f);
  history.mask = 15;
  for (int64_t n = 0; n < 40; ++n) {
    history.left[size_t((base + n) & 15)] = float(n);
    history.right[size_t((base + n) & 15)] = -float(n);
  }
  history.writePos = base + 40;
  history.validFrom = base;
  return history;
}

// Far from 0, where positions no longer fit 32 bits, and where validFrom cuts into the ring.
TEST(HistoryReader, EdgesAndInterpolationAtAnyPosition) {
  struct Case {
    double p;  // from the ramp's start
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
  for (const int64_t base : {int64_t{0}, int64_t{5}, (int64_t{1} << 33) + 3}) {
    const fz::HistoryBuffer history = rampHistory(base);
    const fz::HistoryReader reader(history);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(base) + " + " + std::to_string(c.p));
      const fz::StereoSample s = reader.read(static_cast<double>(base) + c.p);
      EXPECT_FLOAT_EQ(s.left, c.expected);
      EXPECT_FLOAT_EQ(s.right, -c.expected);
    }
  }
}

TEST(HistoryReader, SamplesBeforeValidFromAreSilence) {
  struct Case {
    int64_t validFrom;  // from the ramp's start
    double p;
    float expected;
  };
  const Case cases[] = {
      {30, 29.0f, 0.0f},  {30, 29.5f, 15.0f},                     // halfway from silence to sample 30
      {30, 30.0f, 30.0f}, {39, 38.5f, 19.5f}, {40, 39.0f, 0.0f},  // nothing written since the reset
      {100, 39.0f, 0.0f},                                         // a validFrom ahead of the writing
  };
  for (const int64_t base : {int64_t{0}, (int64_t{1} << 33) + 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.validFrom) + ": " + std::to_string(c.p));
      fz::HistoryBuffer history = rampHistory(base);
      history.validFrom = base + c.validFrom;
      EXPECT_FLOAT_EQ(fz::HistoryReader(history).read(static_cast<double>(base) + c.p).left, c.expected);
    }
  }
}

TEST(HistoryReader, UnallocatedOrUndefinedPositionIsSilence) {
  const fz::HistoryBuffer empty;
  EXPECT_EQ(fz::HistoryReader(empty).read(0.0).left, 0.0f);
  EXPECT_EQ(fz::HistoryReader(empty).read(5.0).right, 0.0f);
  const fz::HistoryBuffer history = rampHistory();
  EXPECT_EQ(fz::HistoryReader(history).read(std::nan("")).left, 0.0f);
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

// A 64-sample history of distinct values (a negative zero and infinities among them) at a write
// position and validFrom of the case's choosing.
fz::HistoryBuffer scatteredHistory(int64_t writePos, int64_t validFrom) {
  fz::HistoryBuffer history;
  history.mask = 63;
  history.left.resize(64);
  history.right.resize(64);
  uint32_t state = 12345u;
  for (size_t k = 0; k < 64; ++k) {
    state = state * 1664525u + 1013904223u;
    history.left[k] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    history.right[k] = -history.left[k] * 0.75f;
  }
  history.left[7] = -0.0f;
  history.right[19] = INFINITY;
  // The slot written next, still holding a sample one ring length old, which reads at the newest
  // sample must leave out where it is no longer valid.
  history.left[static_cast<size_t>(writePos & 63)] = INFINITY;
  history.writePos = writePos;
  history.validFrom = validFrom;
  return history;
}

void expectSameBits(const float* got, const float* expected, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(expected[i])) << i;
}

// The run reads take shortcuts where every read is valid, one sample from the last and short of
// the newest: around the oldest sample, validFrom, the newest, the ring's end and a binade edge
// (2^20), with fractions that stay exact and ones that round, they must give read()'s bits.
TEST(HistoryReader, RunsReadWhatReadReads) {
  const struct {
    int64_t writePos, validFrom;
  } histories[] = {{100, 0}, {100, 70}, {(int64_t{1} << 20) + 30, 0}, {(int64_t{1} << 33) + 3, (int64_t{1} << 33) - 2}};
  const double fractions[] = {0.0, 0.25, 0.3, 1e-9, 0.999999};
  for (const auto& h : histories) {
    const fz::HistoryBuffer history = scatteredHistory(h.writePos, h.validFrom);
    const fz::HistoryReader reader(history);
    const auto w = static_cast<double>(h.writePos);
    for (const double fraction : fractions) {
      for (int32_t start = -72; start <= 2; ++start) {
        for (const int32_t count : {1, 5, 32}) {
          SCOPED_TRACE(std::to_string(h.writePos) + " " + std::to_string(fraction) + " " + std::to_string(start) + " " +
                       std::to_string(count));
          float expectedL[32], expectedR[32], gotL[32], gotR[32];
          // Runs: base + (first + i), first a whole number.
          const double base = w + start + fraction;
          for (int32_t i = 0; i < count; ++i) {
            const fz::StereoSample x = reader.read(base + (3.0 + i));
            expectedL[i] = x.left;
            expectedR[i] = x.right;
          }
          reader.readRun(base, 3.0, count, gotL, gotR);
          expectSameBits(gotL, expectedL, count);
          expectSameBits(gotR, expectedR, count);
          // Positions rising, falling, and rising by a step that is not one sample.
          for (const double step : {1.0, -1.0, 0.5}) {
            double positions[32];
            for (int32_t i = 0; i < count; ++i) {
              positions[i] = base + step * i;
              const fz::StereoSample x = reader.read(positions[i]);
              expectedL[i] = x.left;
              expectedR[i] = x.right;
            }
            reader.readPositions(positions, count, gotL, gotR);
            expectSameBits(gotL, expectedL, count);
            expectSameBits(gotR, expectedR, count);
          }
          // Single reads where no checks are needed.
          if (base >= reader.uncheckedFrom() && base < reader.newest()) {
            const fz::StereoSample x = reader.read(base);
            const fz::StereoSample y = reader.readWithin(base);
            expectSameBits(&y.left, &x.left, 1);
            expectSameBits(&y.right, &x.right, 1);
          }
        }
      }
    }
  }
  EXPECT_EQ(fz::HistoryReader(fz::HistoryBuffer{}).uncheckedFrom(), INFINITY);
}

TEST(PositionAsDouble, IsTheConversionOfEveryInt64) {
  // Exact up to 2^53, rounded once beyond (ties to even), either sign, both halves' edges.
  const int64_t values[] = {0,
                            1,
                            -1,
                            4294967295,
                            4294967296,
                            -4294967296,
                            -4294967297,
                            (int64_t{1} << 33) + 3,
                            (int64_t{1} << 53) - 1,
                            (int64_t{1} << 53) + 1,
                            (int64_t{1} << 54) + 2,
                            (int64_t{1} << 54) + 6,
                            -(int64_t{1} << 53) - 1,
                            std::numeric_limits<int64_t>::max(),
                            std::numeric_limits<int64_t>::min()};
  for (const int64_t x : values) {
    EXPECT_EQ(std::bit_cast<uint64_t>(fz::positionAsDouble(x)), std::bit_cast<uint64_t>(static_cast<double>(x))) << x;
  }
}

}  // namespace
