#include <gtest/gtest.h>

#include "DeviceTestRig.h"
#include "Probe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/devices/Distortion.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

using namespace fz;

namespace {

using fz::testing::Probe;

constexpr int kMode = slotNumber(DistortionSlot::DistMode), kDrive = slotNumber(DistortionSlot::Drive),
              kTone = slotNumber(DistortionSlot::Tone), kWet = slotNumber(DistortionSlot::Wet),
              kDry = slotNumber(DistortionSlot::Dry);
constexpr float kRazor = 0.0f, kShape = 1.0f, kFold = 2.0f, kShift = 3.0f;

// A Distortion driven directly: no drive, neutral tone, fully wet.
struct DistortionRig {
  fz::Distortion device;
  std::array<float, kDeviceBlockSize> block{};
  fz::DeviceContext context;

  explicit DistortionRig(float sampleRate = 48000.0f) {
    context.sampleRate = sampleRate;
    context.parameters = block.data();
    context.type = DeviceType::Distortion;
    set(kMode, kRazor);
    set(kDrive, 0.0f);
    set(kTone, 0.5f);
    set(kWet, 1.0f);
    set(kDry, 0.0f);
  }
  void set(int k, float value) { block[size_t(block::firstSlot + k)] = value; }

  float first(float x) {
    float left = x, right = x;
    device.process(&left, &right, 1, context);
    EXPECT_EQ(left, right);
    return left;
  }
};

TEST(Distortion, CurvesWithDriveAndMakeup) {
  struct Case {
    float mode;
    float drive;
    float x;
    float expected;  // first output sample, makeup and (for "Shift") the first DC-blocker step included
  };
  const float drive1 = std::pow(10.0f, 48.0f / 20.0f);            // about 251
  const float makeup1 = 0.9f / std::sqrt(0.25f * drive1) + 0.3f;  // about 0.41
  const Case cases[] = {
      {kRazor, 0.0f, 0.5f, 0.5f},
      {kRazor, 0.0f, 1.5f, 1.0f},
      {kRazor, 0.0f, -2.0f, -1.0f},
      {kRazor, 0.5f, 0.01f, 0.01f * std::pow(10.0f, 24.0f / 20.0f)},  // 24 dB
      {kRazor, 1.0f, 0.01f, 1.0f},
      {kShape, 0.0f, 0.5f, 0.5f * 27.25f / 29.25f},
      {kShape, 0.0f, 1.0f, 28.0f / 36.0f},
      {kShape, 0.0f, 3.0f, 1.0f},
      {kShape, 0.0f, -3.5f, -1.0f},
      // "Fold" inverts within [-1, 1] and folds back beyond; makeup 1.2 at Drive 0.
      {kFold, 0.0f, 0.5f, -0.5f * 1.2f},
      {kFold, 0.0f, -0.25f, 0.25f * 1.2f},
      {kFold, 0.0f, 1.5f, -0.5f * 1.2f},
      {kFold, 0.0f, 3.0f, 1.0f * 1.2f},
      {kFold, 0.25f, 0.2f, -0.2f * std::pow(10.0f, 12.0f / 20.0f) * 1.2f},  // 0.25 · drive below 1: makeup still 1.2
      {kFold, 1.0f, 1.0f / drive1, -makeup1},
      // "Shift": rectified, shifted down by 1; the first DC-blocker step removes 0.1 %.
      {kShift, 0.0f, 0.0f, -1.0f * 0.999f * 1.2f},
      {kShift, 0.0f, 1.0f, (2.0f * 28.0f / 36.0f - 1.0f) * 0.999f * 1.2f},
      {kShift, 0.0f, -1.0f, (2.0f * 28.0f / 36.0f - 1.0f) * 0.999f * 1.2f},
      {kShift, 1.0f, 0.5f, 1.0f * 0.999f * makeup1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " drive " << c.drive << " x " << c.x);
    DistortionRig rig;
    rig.set(kMode, c.mode);
    rig.set(kDrive, c.drive);
    EXPECT_NEAR(rig.first(c.x), c.expected, 1e-4);
  }
}

TEST(Distortion, MakeupOfFoldAndShift) {
  struct Case {
    float drive;
    float makeup;
  };
  // 0.9 / sqrt(max(0.25 · drive, 1)) + 0.3
  const Case cases[] = {{0.0f, 1.2f}, {0.5f, 0.9f / std::sqrt(0.25f * std::pow(10.0f, 1.2f)) + 0.3f}, {1.0f, 0.4136f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    DistortionRig rig;
    rig.set(kMode, kShift);
    rig.set(kDrive, c.drive);
    // Full-scale input drives "Shift" to 1 at every drive, so the output shows the makeup gain.
    EXPECT_NEAR(rig.first(3.5f), 0.999f * c.makeup, 2e-4);
  }
}

TEST(Distortion, ShiftDcBlockerRemovesTheOffsetOfSilence) {
  DistortionRig rig;
  rig.set(kMode, kShift);
  std::vector<float> left(5000, 0.0f), right(5000, 0.0f);
  for (size_t o = 0; o < left.size(); o += 32)
    rig.device.process(left.data() + o, right.data() + o, int32_t(std::min<size_t>(32, left.size() - o)), rig.context);
  // y - dc = -0.999^(n + 1): a time constant of about 1000 samples.
  for (size_t n : {0u, 999u, 2999u}) EXPECT_NEAR(left[n], -1.2 * std::pow(0.999, double(n + 1)), 1e-4) << n;
  EXPECT_LT(std::fabs(left.back()), 0.01f);
  EXPECT_NEAR(Probe::dcLeft(rig.device), -1.0f, 0.01f);
  EXPECT_EQ(left, right);
}

TEST(Distortion, ToneTiltsAroundTheSplit) {
  struct Case {
    float tone;
    float dcGain;       // settled gain of a constant input
    float nyquistGain;  // gain of an alternating input
  };
  // The one-pole at 1800 Hz (48 kHz) passes k / (1 + c) of Nyquist.
  const float c = std::exp(-2.0f * 3.14159265f * 1800.0f / 48000.0f);
  const float lowAtNyquist = (1.0f - c) / (1.0f + c);
  const Case cases[] = {
      {0.5f, 1.0f, 1.0f},
      {0.0f, 1.0f, lowAtNyquist},                                        // a pure low-pass
      {1.0f, 0.5f, 0.5f * lowAtNyquist + 2.0f * (1.0f - lowAtNyquist)},  // lows at 0.5, highs at 2
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.tone);
    for (bool alternating : {false, true}) {
      DistortionRig rig;
      rig.set(kTone, tc.tone);
      std::vector<float> left(2048), right(2048);
      for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = alternating && i % 2 ? -0.25f : 0.25f;
      for (size_t o = 0; o < left.size(); o += 32)
        rig.device.process(left.data() + o, right.data() + o, 32, rig.context);
      EXPECT_NEAR(std::fabs(left.back()), 0.25f * (alternating ? tc.nyquistGain : tc.dcGain), 1e-4) << alternating;
    }
  }
}

TEST(Distortion, WetAndDryMix) {
  struct Case {
    float wet;
    float dry;
    float expected;
  };
  // "Fold" at Drive 0 turns 0.5 into -0.6 (inverted, makeup 1.2).
  const Case cases[] = {{0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, -0.6f}, {1.0f, 1.0f, -0.1f}, {0.5f, 0.5f, -0.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "wet " << c.wet << " dry " << c.dry);
    DistortionRig rig;
    rig.set(kMode, kFold);
    rig.set(kWet, c.wet);
    rig.set(kDry, c.dry);
    EXPECT_NEAR(rig.first(0.5f), c.expected, 1e-5);
  }
}

}  // namespace
