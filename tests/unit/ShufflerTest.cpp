#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "DeviceTestRig.h"
#include "Probe.h"
#include "engine/devices/Random.h"
#include "engine/devices/Shuffler.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

namespace fz {
namespace {

using fz::testing::Probe;

using testing::DeviceRig;

constexpr float kSampleRate = 48000.0f;
constexpr double kSamplesPerBar = 6000.0;  // a very fast tempo keeps the renders short
constexpr int32_t kHistoryLength = 1 << 15;
constexpr int64_t kPast = 16384;  // samples played before the trigger
constexpr int64_t kFrames = 12000;

// Min and Max Time values: e = -6 c - 1 bars.
constexpr float kQuarter = 1.0f / 6.0f;  // 1/4 bar, 1500 samples
constexpr float kSixteenth = 0.5f;       // 1/16 bar, 375 samples

// One slice as seen from outside: where it began in real time and what newSlice chose.
struct Slice {
  double begin;
  double start;
  double length;
  bool reversed;
  int32_t draws;            // generator steps taken by newSlice
  std::array<double, 5> u;  // the generator's next values when the slice was chosen
};

int32_t stepsBetween(uint32_t from, uint32_t to) {
  for (int32_t n = 0; n <= 8; ++n) {
    if (from == to) return n;
    nextRandom(from);
  }
  return -1;
}

using SliceCheck = void (*)(const Slice& slice, const Slice& first);

struct SliceCase {
  const char* name;
  float timing;
  float minTime;
  float maxTime;
  float range;
  float shuffle;
  float repeat;
  float reverse;
  int32_t firstDraws;  // the first slice after a trigger cannot be a repeat; -1: the check decides
  int32_t laterDraws;
  SliceCheck check;
  int32_t historyLength = kHistoryLength;
};

void expectLive(const Slice& slice, const Slice&) { EXPECT_EQ(slice.start, slice.begin); }

const SliceCase kSliceCases[] = {
    {"all off: every slice is live", TimingEven, kSixteenth, kQuarter, 1, 0, 0, 0, 4, 4,
     [](const Slice& slice, const Slice& first) {
       expectLive(slice, first);
       EXPECT_FALSE(slice.reversed);
     }},
    {"Repeat 1: every slice repeats the first one's start", TimingEven, kSixteenth, kQuarter, 1, 0, 1, 0, 4, 3,
     [](const Slice& slice, const Slice& first) { EXPECT_EQ(slice.start, first.start); }},
    {"Shuffle 1, Range 0: one to two lengths back", TimingEven, kSixteenth, kQuarter, 0, 1, 0, 0, 5, 5,
     [](const Slice& slice, const Slice&) {
       EXPECT_DOUBLE_EQ(slice.start, slice.begin - slice.length - slice.u[3] * slice.length);
     }},
    {"Shuffle 1, Range 1: up to two bars further back", TimingEven, kSixteenth, kQuarter, 1, 1, 0, 0, 5, 5,
     [](const Slice& slice, const Slice&) {
       const double span = 2.0 * kSamplesPerBar + slice.length;
       EXPECT_DOUBLE_EQ(slice.start, slice.begin - slice.length - slice.u[3] * span);
     }},
    {"Shuffle 1, Range 1 in a short history: the look-back stays inside it", TimingEven, kSixteenth, kQuarter, 1, 1, 0,
     0, 5, 5,
     [](const Slice& slice, const Slice&) {
       const double span = (1 << 13) - slice.length - 64.0;
       EXPECT_DOUBLE_EQ(slice.start, slice.begin - slice.length - slice.u[3] * span);
     },
     1 << 13},
    {"Shuffle 0.5, Range 0.5: the look-back draw only when the shuffle draw hits", TimingEven, kSixteenth, kQuarter,
     0.5f, 0.5f, 0, 0, -1, -1,
     [](const Slice& slice, const Slice&) {
       if (slice.u[2] < 0.5) {
         EXPECT_EQ(slice.draws, 5);
         EXPECT_DOUBLE_EQ(slice.start, slice.begin - slice.length - slice.u[3] * (kSamplesPerBar + slice.length));
       } else {
         EXPECT_EQ(slice.draws, 4);
         EXPECT_EQ(slice.start, slice.begin);
       }
     }},
    {"Reverse 1 on shuffled slices", TimingEven, kSixteenth, kQuarter, 0, 1, 0, 1, 5, 5,
     [](const Slice& slice, const Slice&) { EXPECT_TRUE(slice.reversed); }},
    {"Reverse 1 on live slices: live until the middle, then backwards", TimingEven, kSixteenth, kQuarter, 0, 0, 0, 1, 4,
     4,
     [](const Slice& slice, const Slice& first) {
       expectLive(slice, first);
       EXPECT_TRUE(slice.reversed);
     }},
    {"Free: any length between the times", TimingFree, kSixteenth, kQuarter, 0, 0, 0, 0, 4, 4,
     [](const Slice& slice, const Slice&) {
       // Free Max Time is not rounded: 1/6 as a float is a hair above, so 1500 is a hair below.
       EXPECT_NEAR(slice.length, 375.0 + 1125.0 * slice.u[0], 1e-3);
       EXPECT_NE(std::fmod(slice.length, 375.0), 0.0);
     }},
    {"Even: 1, 2, 3 or 4 sixteenths", TimingEven, kSixteenth, kQuarter, 0, 0, 0, 0, 4, 4,
     [](const Slice& slice, const Slice&) {
       EXPECT_EQ(slice.length, 375.0 * std::round((375.0 + 1125.0 * slice.u[0]) / 375.0));
     }},
    {"Even with Min above Max: the shorter time still sets the grid", TimingEven, kQuarter, kSixteenth, 0, 0, 0, 0, 4,
     4,
     [](const Slice& slice, const Slice&) {
       EXPECT_EQ(slice.length, 375.0 * std::round((375.0 + 1125.0 * slice.u[0]) / 375.0));
     }},
    {"Triplet: multiples of 1/24 bar", TimingTriplet, kSixteenth, kQuarter, 0, 0, 0, 0, 4, 4,
     [](const Slice& slice, const Slice&) {
       EXPECT_EQ(slice.length, 250.0 * std::round((250.0 + 750.0 * slice.u[0]) / 250.0));
     }},
    {"Dotted: multiples of 3/32 bar", TimingDotted, kSixteenth, kQuarter, 0, 0, 0, 0, 4, 4,
     [](const Slice& slice, const Slice&) {
       EXPECT_EQ(slice.length, 562.5 * std::round((562.5 + 1687.5 * slice.u[0]) / 562.5));
     }},
};

// Fade of a slice at sample j of length samples: 96 samples or a tenth of the slice at each end.
double sliceEnvelope(double j, double length) {
  const double edge = std::min(0.1 * length, 96.0);
  if (j < edge) return j / edge;
  if (j <= length - edge) return 1.0;
  return std::max((length - j) / edge, 0.0);
}

// Triggers and renders the Shuffler on a ramp, noting every slice it starts.
testing::Rendered renderSlices(DeviceRig& rig, Shuffler& shuffler, int64_t frames, std::vector<Slice>& slices) {
  uint32_t before = rig.generator;
  const size_t known = slices.size();
  return rig.render(shuffler, testing::rampSignal, frames, 32, [&] {
    // Slices are longer than a call, so at most one starts in each.
    const double next = static_cast<double>(rig.slot.historyStart + rig.slot.elapsed);
    const double begin = next - Probe::slicePos(shuffler);
    if (slices.size() == known || slices.back().begin != begin) {
      Slice slice{begin,
                  Probe::sliceStart(shuffler),
                  Probe::sliceLength(shuffler),
                  Probe::reversed(shuffler),
                  stepsBetween(before, rig.generator),
                  {}};
      uint32_t replay = before;
      for (double& u : slice.u) u = unitRandom(replay);
      slices.push_back(slice);
    }
    before = rig.generator;
  });
}

TEST(ShufflerTest, SlicesFollowTheirDraws) {
  for (const SliceCase& c : kSliceCases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig(DeviceType::Shuffler, c.historyLength, kSampleRate, kSamplesPerBar);
    const float values[] = {c.timing, c.minTime, c.maxTime, c.range, c.shuffle, c.repeat, c.reverse};
    for (int32_t k = 0; k < 7; ++k) rig.setDeviceParameter(k, values[k]);
    rig.prefill(testing::rampSignal, kPast);

    Shuffler shuffler;
    std::vector<Slice> slices;
    const auto out = renderSlices(rig, shuffler, kFrames, slices);

    ASSERT_GE(slices.size(), 6u);
    for (size_t n = 0; n < slices.size(); ++n) {
      SCOPED_TRACE(n);
      const Slice& slice = slices[n];
      const int32_t draws = n == 0 ? c.firstDraws : c.laterDraws;
      if (draws >= 0) {
        EXPECT_EQ(slice.draws, draws);
      }
      // A slice plays whole samples until its length is reached.
      if (n > 0) {
        EXPECT_EQ(slice.begin, slices[n - 1].begin + std::ceil(slices[n - 1].length));
      }
      c.check(slice, slices[0]);

      // Every sample of the slice: the ramp read at its (mirrored) position, never ahead of the
      // input, shaped by the fades.
      const double end = std::min(slice.begin + slice.length, static_cast<double>(kPast + kFrames));
      double worst = 0.0;
      for (double realPos = slice.begin; realPos < end; realPos += 1.0) {
        const double j = realPos - slice.begin;
        const double pos = slice.reversed ? slice.start + slice.length - 1.0 - j : slice.start + j;
        const double expected = sliceEnvelope(j, slice.length) * std::min(pos, realPos);
        const auto i = static_cast<size_t>(realPos - kPast);
        worst = std::max({worst, std::fabs(out.left[i] - expected), std::fabs(out.right[i] - expected)});
      }
      EXPECT_LT(worst, 0.05);
    }
  }
}

TEST(ShufflerTest, ATriggerCutsTheSliceAndTheNextOneIsNoRepeat) {
  DeviceRig rig(DeviceType::Shuffler, kHistoryLength, kSampleRate, kSamplesPerBar);
  const float values[] = {TimingEven, kSixteenth, kQuarter, 0, 0, 1, 0};
  for (int32_t k = 0; k < 7; ++k) rig.setDeviceParameter(k, values[k]);
  rig.prefill(testing::rampSignal, kPast);
  Shuffler shuffler;
  std::vector<Slice> before;
  renderSlices(rig, shuffler, 2000, before);
  ASSERT_GE(before.size(), 2u);
  ASSERT_EQ(before.back().start, before.front().start);

  std::vector<Slice> after;
  const auto out = renderSlices(rig, shuffler, 2000, after);
  ASSERT_GE(after.size(), 2u);
  // The new slice starts on the trigger's first sample and plays the live signal.
  EXPECT_EQ(after[0].begin, static_cast<double>(kPast + 2000));
  EXPECT_EQ(after[0].start, after[0].begin);
  EXPECT_EQ(out.left[0], 0.0f);
  EXPECT_EQ(after[1].start, after[0].start);
}

}  // namespace
}  // namespace fz
