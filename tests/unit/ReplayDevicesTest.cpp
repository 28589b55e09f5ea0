// Tape Stop, Retrigger and Reverser: the three devices that replay the history since their trigger.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DeviceTestRig.h"
#include "Probe.h"
#include "engine/devices/Retrigger.h"
#include "engine/devices/Reverser.h"
#include "engine/devices/TapeStop.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

using namespace fz;

namespace {

using fz::testing::Probe;

using fz::testing::DeviceRig;
using fz::testing::rampSignal;

constexpr int32_t kHistoryLength = 1 << 17;
constexpr int64_t kPast = 1000;  // samples played before the trigger
// Time values with Timing "Even" at 96000 samples per bar (120 BPM, 48 kHz).
constexpr float kHalfBar = 1.0f / 6.0f;     // e = -1 with offset 0: 48000 samples
constexpr float kQuarterBar = 1.0f / 3.0f;  // e = -2 with offset 0: 24000 samples
constexpr float kShortest = 1.0f;           // 1/64 bar with offset 0, 1/256 bar with offset 2

fz::StereoSample constantSignal(int64_t) { return {1.0f, 1.0f}; }

// ---- Tape Stop: Slow Down k 0, Speed Up k 1, Timing k 2, Play Mode k 3.

DeviceRig tapeRig(float slowDown, float speedUp, fz::TapeStop::PlayMode mode) {
  DeviceRig rig(DeviceType::TapeStop, kHistoryLength);
  rig.setDeviceParameter(TapeStopSlot::SlowDown, slowDown);
  rig.setDeviceParameter(TapeStopSlot::SpeedUp, speedUp);
  rig.setDeviceParameter(TapeStopSlot::Timing, TimingEven);
  rig.setDeviceParameter(TapeStopSlot::PlayMode, float(mode));
  rig.prefill(rampSignal, kPast);
  return rig;
}

TEST(TapeStop, StopReachesSilenceAndLagsByHalfTheSlowDown) {
  DeviceRig rig = tapeRig(kHalfBar, kHalfBar, fz::TapeStop::Stop);
  fz::TapeStop tape;
  const fz::testing::Rendered out = rig.render(tape, rampSignal, 60000);
  // Starts on the live signal, at full level while the speed is above 1/3.
  EXPECT_FLOAT_EQ(out.left[0], float(kPast));
  EXPECT_NEAR(out.left[10000], kPast + 10000 - 10000.0 * 10001 / 2 / 48000, 2.0);
  // Speed 1/6 at 40000: half level. (The single-precision speed drifts by a few dozen samples
  // over a long slowdown.)
  const double lost = 40000.0 * 40001 / 2 / 48000;
  EXPECT_NEAR(out.left[40000], 0.5 * (kPast + 40000 - lost), 100.0);
  // Standstill after 48000 samples, about 24000 samples behind.
  for (size_t n = 48005; n < out.left.size(); ++n) ASSERT_EQ(out.left[n], 0.0f) << n;
  EXPECT_EQ(Probe::tapeState(tape), fz::TapeStop::Stopped);
  EXPECT_EQ(Probe::speed(tape), 0.0f);
  EXPECT_NEAR(Probe::readPos(tape), kPast + 24000.0, 100.0);
}

TEST(TapeStop, StartRisesFromSilenceAndPlaysOnDelayed) {
  DeviceRig rig = tapeRig(kHalfBar, kQuarterBar, fz::TapeStop::Start);
  fz::TapeStop tape;
  const fz::testing::Rendered out = rig.render(tape, rampSignal, 40000);
  EXPECT_LT(out.left[0], 0.001f * float(kPast));
  // Full level once the speed passes 1/3 (after 8000 of the 24000 samples).
  EXPECT_LT(out.left[7000], 0.9f * float(Probe::readPos(tape)));
  const float atFullLevel = out.left[8100];
  EXPECT_GT(atFullLevel, float(kPast));
  // After the start: normal pitch, 12000 samples behind real time.
  EXPECT_EQ(Probe::tapeState(tape), fz::TapeStop::FullSpeed);
  for (size_t n = 30000; n < 30100; ++n) ASSERT_NEAR(out.left[n + 1] - out.left[n], 1.0f, 1e-3f);
  EXPECT_NEAR(double(kPast + 39999) - out.left[39999], 12000.0, 2.0);
}

TEST(TapeStop, TurningModesAlternateForAsLongAsTheStepHolds) {
  struct Case {
    fz::TapeStop::PlayMode mode;
    std::vector<int32_t> states;  // the distinct states in the order they occur
  };
  using T = fz::TapeStop;
  const Case cases[] = {
      {T::StopStart, {T::SlowingDown, T::SpeedingUp, T::SlowingDown, T::SpeedingUp, T::SlowingDown}},
      {T::StartStop, {T::SpeedingUp, T::SlowingDown, T::SpeedingUp, T::SlowingDown, T::SpeedingUp}},
      {T::Stop, {T::SlowingDown, T::Stopped}},
      {T::Start, {T::SpeedingUp, T::FullSpeed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // 1500-sample stops and starts.
    DeviceRig rig = tapeRig(kShortest, kShortest, c.mode);
    fz::TapeStop tape;
    std::vector<int32_t> states;
    rig.render(tape, rampSignal, 6500, 32, [&] {
      if (states.empty() || states.back() != Probe::tapeState(tape)) states.push_back(Probe::tapeState(tape));
    });
    EXPECT_EQ(states, c.states);
  }
}

// ---- Retrigger: Timing k 0, Start Speed k 1, End Speed k 2, Transition k 3, Decay k 4.

DeviceRig retriggerRig(float startSpeed, float endSpeed, float transition, float decay,
                       double samplesPerBar = 96000.0) {
  DeviceRig rig(DeviceType::Retrigger, kHistoryLength, 48000.0f, samplesPerBar);
  rig.setDeviceParameter(RetriggerSlot::Timing, TimingEven);
  rig.setDeviceParameter(RetriggerSlot::StartSpeed, startSpeed);
  rig.setDeviceParameter(RetriggerSlot::EndSpeed, endSpeed);
  rig.setDeviceParameter(RetriggerSlot::Transition, transition);
  rig.setDeviceParameter(RetriggerSlot::Decay, decay);
  rig.prefill(rampSignal, kPast);
  return rig;
}

TEST(Retrigger, EqualSpeedsRepeatTheSameLengthWithDecay) {
  // 1/32 bar repeats: 3000 samples. Decay 1: each repeat is 0.3 times the one before.
  DeviceRig rig = retriggerRig(0.5f, 0.5f, 0.5f, 1.0f);
  fz::Retrigger retrigger;
  const fz::testing::Rendered out = rig.render(retrigger, rampSignal, 12000);
  for (int32_t r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    const size_t begin = size_t(3000 * r);
    // Every repeat replays the material from the trigger on, with 64-sample fades at both ends.
    EXPECT_EQ(out.left[begin], 0.0f);
    EXPECT_NEAR(out.left[begin + 32], 0.5 * std::pow(0.3, r) * (kPast + 32), 0.01 * (kPast + 32));
    EXPECT_NEAR(out.left[begin + 1500], std::pow(0.3, r) * (kPast + 1500), 1e-3 * (kPast + 1500));
    EXPECT_NEAR(out.left[begin + 2968], 0.5 * std::pow(0.3, r) * (kPast + 2968), 0.01 * (kPast + 2968));
  }
  EXPECT_EQ(Probe::repeatCount(retrigger), 3);
  EXPECT_NEAR(Probe::repeatLength(retrigger), 3000.0, 1e-6);
}

TEST(Retrigger, DecayZeroKeepsEveryRepeatAtFullLevel) {
  DeviceRig rig = retriggerRig(0.5f, 0.5f, 0.5f, 0.0f);
  fz::Retrigger retrigger;
  const fz::testing::Rendered out = rig.render(retrigger, constantSignal, 9000);
  EXPECT_FLOAT_EQ(out.left[1500], 1.0f);
  EXPECT_FLOAT_EQ(out.left[7500], 1.0f);
}

TEST(Retrigger, ShortTransitionGivesTheSecondRepeatTheEndLength) {
  // Start 1/4 bar (24000), end 1/256 bar (375), transition 1/64 bar (1500).
  DeviceRig rig = retriggerRig(0.0f, kShortest, kShortest, 0.0f);
  fz::Retrigger retrigger;
  std::vector<double> lengths;
  rig.render(retrigger, rampSignal, 25000, 32, [&] {
    if (lengths.empty() || lengths.back() != Probe::repeatLength(retrigger))
      lengths.push_back(Probe::repeatLength(retrigger));
  });
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_NEAR(lengths[0], 24000.0, 1e-6);
  EXPECT_NEAR(lengths[1], 375.0, 1e-6);
}

TEST(Retrigger, LengthGlidesExponentiallyOverTheTransition) {
  // Start 1/4 bar, end 1/256 bar, transition 1 bar: a repeat that begins at t has the length
  // exp(ln 24000 + (ln 375 - ln 24000) * t / 96000).
  DeviceRig rig = retriggerRig(0.0f, kShortest, 0.0f, 0.0f);
  fz::Retrigger retrigger;
  std::vector<std::pair<int64_t, double>> repeats;  // (elapsed when seen, length)
  rig.render(retrigger, rampSignal, 60000, 1, [&] {
    if (repeats.empty() || repeats.back().second != Probe::repeatLength(retrigger)) {
      repeats.emplace_back(rig.slot.elapsed, Probe::repeatLength(retrigger));
    }
  });
  ASSERT_GE(repeats.size(), 3u);
  for (size_t r = 1; r < repeats.size(); ++r) {
    const double t = double(repeats[r].first - 1);  // the sample that began the repeat
    const double expected = std::exp(std::log(24000.0) + (std::log(375.0) - std::log(24000.0)) * t / 96000.0);
    EXPECT_NEAR(repeats[r].second, expected, 1e-6 * expected) << r;
  }
}

TEST(Retrigger, RepeatsAreAtLeast32Samples) {
  // 1/256 bar of 4096 samples is 16 samples: the repeat is held at 32.
  DeviceRig rig = retriggerRig(kShortest, kShortest, 0.0f, 0.0f, 4096.0);
  fz::Retrigger retrigger;
  rig.render(retrigger, rampSignal, 100);
  EXPECT_DOUBLE_EQ(Probe::repeatLength(retrigger), 32.0);
  EXPECT_EQ(Probe::repeatCount(retrigger), 3);
}

// ---- Reverser: Time k 0, Timing k 1, Point A k 2, Point B k 3.

DeviceRig reverserRig(float time, float pointA, float pointB) {
  DeviceRig rig(DeviceType::Reverser, kHistoryLength);
  rig.setDeviceParameter(ReverserSlot::Time, time);
  rig.setDeviceParameter(ReverserSlot::Timing, TimingEven);
  rig.setDeviceParameter(ReverserSlot::PointA, pointA);
  rig.setDeviceParameter(ReverserSlot::PointB, pointB);
  rig.prefill(rampSignal, kPast);
  return rig;
}

TEST(Reverser, EqualPointsBounceOver64Samples) {
  DeviceRig rig = reverserRig(0.5f, 0.0f, 0.0f);
  fz::Reverser reverser;
  const fz::testing::Rendered out = rig.render(reverser, rampSignal, 400);
  for (int64_t i = 0; i < 400; ++i) {
    const int64_t t = i % 128;
    const int64_t offset = t <= 64 ? t : 128 - t;
    ASSERT_FLOAT_EQ(out.left[size_t(i)], float(kPast + offset)) << i;
  }
}

TEST(Reverser, TurnsAtBothPoints) {
  // Time 1/32 bar (3000 samples); Point A 0.5, Point B 1: forward to 3000, back to 1500, forward.
  struct Case {
    float pointA;
    float pointB;
  };
  for (const Case c : {Case{0.5f, 1.0f}, Case{1.0f, 0.5f}}) {
    DeviceRig rig = reverserRig(0.5f, c.pointA, c.pointB);
    fz::Reverser reverser;
    const fz::testing::Rendered out = rig.render(reverser, rampSignal, 7000);
    const std::pair<size_t, double> expected[] = {{0, 0},       {2000, 2000}, {3000, 3000}, {3500, 2500},
                                                  {4500, 1500}, {5000, 2000}, {6000, 3000}, {6500, 2500}};
    for (const auto& [i, offset] : expected) EXPECT_FLOAT_EQ(out.left[i], float(kPast + offset)) << i;
  }
}

TEST(Reverser, RetriggerStartsOverFromTheNewTriggerPoint) {
  DeviceRig rig = reverserRig(0.5f, 0.5f, 1.0f);
  fz::Reverser reverser;
  rig.render(reverser, rampSignal, 3500);  // on its way back
  EXPECT_EQ(Probe::direction(reverser), -1);
  const fz::testing::Rendered out = rig.render(reverser, rampSignal, 10);
  EXPECT_EQ(Probe::direction(reverser), 1);
  EXPECT_DOUBLE_EQ(Probe::offset(reverser), 10.0);
  EXPECT_FLOAT_EQ(out.left[0], float(kPast + 3500));
}

}  // namespace
