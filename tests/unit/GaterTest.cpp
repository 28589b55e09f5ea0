#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "DeviceTestRig.h"
#include "Probe.h"
#include "engine/devices/Gater.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

namespace fz {
namespace {

using fz::testing::Probe;

using testing::DeviceRig;

constexpr float kSampleRate = 48000.0f;
constexpr double kSamplesPerBar = 96000.0;  // 120 BPM

StereoSample unitSignal(int64_t) { return {1.0f, 1.0f}; }

// Distinct levels 0.05, 0.11, ..., 0.95 so that every gate step can be told apart.
std::array<float, kGateStepCount> distinctLevels() {
  std::array<float, kGateStepCount> levels{};
  for (int32_t s = 0; s < kGateStepCount; ++s) levels[s] = 0.05f + 0.06f * static_cast<float>(s);
  return levels;
}

struct PatternCase {
  const char* name;
  float timing;
  float stepTime;
  float steps;
  double stepLength;  // samples
  int32_t stepCount;
};

const PatternCase kPatternCases[] = {
    {"two steps", TimingEven, 0.6f, 0.0f, 1500.0, 2},
    {"sixteen steps", TimingEven, 0.6f, 1.0f, 1500.0, 16},
    {"default eight steps of 1/16: a cycle of half a bar", TimingEven, 0.4f, 0.429f, 6000.0, 8},
    {"Steps 0.5 rounds 3.5 up to ten steps", TimingEven, 0.6f, 0.5f, 1500.0, 10},
    {"triplet 1/64", TimingTriplet, 0.6f, 0.143f, 1000.0, 4},
    {"dotted 1/64", TimingDotted, 0.6f, 0.143f, 2250.0, 4},
    {"free timing is not rounded", TimingFree, 0.45f, 0.143f, kSamplesPerBar* std::exp2(-4.5), 4},
};

TEST(GaterTest, StepsThroughThePatternFromTheTrigger) {
  const auto levels = distinctLevels();
  for (const PatternCase& c : kPatternCases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig(DeviceType::Gater, 2, kSampleRate, kSamplesPerBar);
    rig.setDeviceParameter(GaterSlot::Smoothing, 0.0f);  // hard gate: 0.5 ms glide
    rig.setDeviceParameter(GaterSlot::StepTime, c.stepTime);
    rig.setDeviceParameter(GaterSlot::Timing, c.timing);
    rig.setDeviceParameter(GaterSlot::Steps, c.steps);
    Gater gater;
    Probe::gateLevel(gater) = 0.0f;
    rig.context.gateSteps = levels.data();
    const auto frames = static_cast<int64_t>(std::ceil((c.stepCount + 1.5) * c.stepLength));
    const auto out = rig.render(gater, unitSignal, frames);

    // The first sample is already at the first level: a trigger does not glide.
    EXPECT_EQ(out.left[0], levels[0]);
    // One step past a full cycle the pattern starts again at its first level.
    for (int32_t s = 0; s <= c.stepCount; ++s) {
      SCOPED_TRACE(s);
      const float level = levels[s % c.stepCount];
      const auto centre = static_cast<size_t>((s + 0.5) * c.stepLength);
      const auto nextStep = static_cast<size_t>(std::ceil((s + 1) * c.stepLength));
      EXPECT_NEAR(out.left[centre], level, 1e-4);
      EXPECT_NEAR(out.right[centre], level, 1e-4);
      EXPECT_NEAR(out.left[nextStep - 1], level, 1e-4);
      EXPECT_GT(std::fabs(out.left[nextStep] - level), 1e-3) << "the next gate step starts late";
    }
  }
}

struct GlideCase {
  float smoothing;
  float peak;  // steady-state level reached at the end of each open step
};

// Steps of 1500 samples alternating 0 and 1: the glide time constant is Smoothing times the
// step, so each step closes a fraction 1 - exp(-1 / Smoothing) of the gap.
const GlideCase kGlideCases[] = {
    {0.0f, 1.0f},  // 0.5 ms: an almost hard gate
    {0.5f, static_cast<float>(1.0 / (1.0 + std::exp(-2.0)))},
    {1.0f, static_cast<float>(1.0 / (1.0 + std::exp(-1.0)))},  // hardly reaches its targets
};

// Every sample in the gate step the per-sample formula puts it in, also far from the trigger and
// for step lengths that are not whole numbers of samples. At a sample rate of 1 Hz the shortest
// glide (0.5 ms) is a factor of exactly 1, and levels of sixteenths add exactly, so the output
// is the target level itself.
TEST(GaterTest, EverySampleIsInTheStepOfItsPosition) {
  struct Case {
    const char* name;
    float timing;
    float stepTime;
    int64_t start;  // samples since the trigger at the first block
  };
  const Case cases[] = {
      {"free, from the trigger", TimingFree, 0.45f, 0},
      {"free, shorter", TimingFree, 0.13f, 12345},
      {"triplet, beyond 32 bits", TimingTriplet, 0.6f, (int64_t{1} << 33) + 7},
      {"free, beyond 32 bits", TimingFree, 0.37f, (int64_t{1} << 35) + 1},
  };
  std::array<float, kGateStepCount> levels{};
  for (int32_t s = 0; s < kGateStepCount; ++s) levels[s] = static_cast<float>(s + 1) / 16.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig(DeviceType::Gater, 2, 1.0f, kSamplesPerBar);
    rig.setDeviceParameter(GaterSlot::Smoothing, 0.0f);
    rig.setDeviceParameter(GaterSlot::StepTime, c.stepTime);
    rig.setDeviceParameter(GaterSlot::Timing, c.timing);
    rig.setDeviceParameter(GaterSlot::Steps, 1.0f);
    const double stepLength = stepTime(rig.context, GaterSlot::StepTime);
    const int32_t stepCount = 16;  // Steps at 1
    Gater gater;
    rig.context.gateSteps = levels.data();
    rig.context.elapsed = c.start;
    // Blocks of uneven lengths, over more than a whole cycle of the pattern.
    const auto frames = static_cast<int64_t>(stepLength * (stepCount + 2));
    std::vector<float> left(64), right(64);
    for (int64_t done = 0, b = 0; done < frames; ++b) {
      const auto count = static_cast<int32_t>(std::min<int64_t>(1 + (b * 7) % 32, frames - done));
      std::fill_n(left.begin(), count, 1.0f);
      std::fill_n(right.begin(), count, 1.0f);
      gater.process(left.data(), right.data(), count, rig.context);
      for (int32_t i = 0; i < count; ++i) {
        const int64_t n = rig.context.elapsed + i;
        const auto step = static_cast<int64_t>(static_cast<double>(n) / stepLength) % stepCount;
        ASSERT_EQ(left[i], levels[step]) << "sample " << n << " of steps of " << stepLength;
        ASSERT_EQ(right[i], levels[step]) << "sample " << n;
      }
      rig.context.elapsed += count;
      done += count;
    }
  }
}

TEST(GaterTest, SmoothingGlidesOverAFractionOfTheStep) {
  const std::array<float, kGateStepCount> levels = {0.0f, 1.0f};
  for (const GlideCase& c : kGlideCases) {
    SCOPED_TRACE(c.smoothing);
    DeviceRig rig(DeviceType::Gater, 2, kSampleRate, kSamplesPerBar);
    rig.setDeviceParameter(GaterSlot::Smoothing, c.smoothing);
    rig.setDeviceParameter(GaterSlot::StepTime, 0.6f);
    rig.setDeviceParameter(GaterSlot::Timing, TimingEven);
    rig.setDeviceParameter(GaterSlot::Steps, 0.0f);
    Gater gater;
    rig.context.gateSteps = levels.data();
    const auto out = rig.render(gater, unitSignal, 24000);
    // The last full cycle (steps 14 and 15) has settled into its steady swing.
    const auto first = out.left.begin() + 21000;
    const auto [low, high] = std::minmax_element(first, out.left.end());
    EXPECT_NEAR(*high, c.peak, 2e-3);
    EXPECT_NEAR(*low, 1.0f - c.peak, 2e-3);
  }
}

}  // namespace
}  // namespace fz
