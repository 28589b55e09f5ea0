#include <gtest/gtest.h>

#include "DeviceTestRig.h"
#include "Probe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/devices/Modulator.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

using namespace fz;

namespace {

using fz::testing::Probe;

constexpr int kFreq = slotNumber(ModulatorSlot::Freq), kDepth = slotNumber(ModulatorSlot::Depth),
              kOscVolume = slotNumber(ModulatorSlot::OscVolume), kFmDepth = slotNumber(ModulatorSlot::FmDepth),
              kFmAttack = slotNumber(ModulatorSlot::FmAttack), kFmRelease = slotNumber(ModulatorSlot::FmRelease),
              kSpread = slotNumber(ModulatorSlot::Spread);

// A Modulator driven directly, with its parameter block at neutral settings: no FM, ring
// modulation, no oscillator mixed in, both channels in phase.
struct ModulatorRig {
  fz::Modulator device;
  std::array<float, kDeviceBlockSize> block{};
  fz::DeviceContext context;

  explicit ModulatorRig(float sampleRate = 48000.0f) {
    context.sampleRate = sampleRate;
    context.parameters = block.data();
    context.type = DeviceType::Modulator;
    set(kFreq, 0.2f);
    set(kDepth, 1.0f);
    set(kOscVolume, 0.0f);
    set(kFmDepth, 0.5f);
    set(kFmAttack, 0.0f);
    set(kFmRelease, 0.0f);
    set(kSpread, 0.5f);
  }
  void set(int k, float value) { block[size_t(block::firstSlot + k)] = value; }

  // Runs n samples of a constant input through the device in sub-blocks of 32.
  void run(std::vector<float>& left, std::vector<float>& right, float input, size_t n) {
    left.assign(n, input);
    right.assign(n, input);
    for (size_t o = 0; o < n; o += 32) {
      const auto count = int32_t(std::min<size_t>(32, n - o));
      device.process(left.data() + o, right.data() + o, count, context);
    }
  }
};

TEST(Modulator, OscillatorRunsAtItsBaseFrequencyWithoutFm) {
  struct Case {
    float freq;
    double hertz;
  };
  // 0.1 · 100000^Freq Hz.
  const Case cases[] = {{0.0f, 0.1}, {0.2f, 1.0}, {0.6f, 100.0}, {0.8f, 1000.0}, {1.0f, 10000.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    ModulatorRig rig;
    rig.set(kFreq, c.freq);
    std::vector<float> left, right;
    // A loud input that would bend the rate if FM Depth were not at its middle.
    rig.run(left, right, 1.0f, 480);
    for (size_t i = 0; i < left.size(); i += 7) {
      const double phase = double(i + 1) * c.hertz / 48000.0;
      ASSERT_NEAR(left[i], std::sin(2.0 * std::numbers::pi * phase), 2e-3) << "sample " << i;
    }
  }
}

TEST(Modulator, EnvelopeBendsTheRateBySaturatingOctaves) {
  struct Case {
    float fmDepth;
    float input;  // constant magnitude the envelope has settled on
    double multiple;
  };
  const Case cases[] = {
      {1.0f, 1.0f, 256.0},        // +8 octaves once the envelope reaches 0.5
      {1.0f, 0.5f, 256.0},        // saturation point
      {1.0f, 0.25f, 16.0},        // half way: +4 octaves
      {0.0f, 1.0f, 1.0 / 256.0},  // -8 octaves
      {0.75f, 1.0f, 16.0},        // 16 · 0.25 = +4 octaves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fmDepth);
    SCOPED_TRACE(c.input);
    ModulatorRig rig;
    rig.set(kFmDepth, c.fmDepth);
    Probe::envelopeLeft(rig.device) = c.input;
    Probe::envelopeRight(rig.device) = 0.0f;  // the louder channel drives both oscillators
    std::vector<float> left(64, c.input), right(64, 0.0f);
    rig.device.process(left.data(), right.data(), 64, rig.context);
    const double expected = std::fmod(64.0 * c.multiple / 48000.0, 1.0);
    EXPECT_NEAR(Probe::phase(rig.device), expected, 1e-6);
  }
}

TEST(Modulator, TremoloTroughIsOneMinusTwiceTheDepth) {
  struct Case {
    float depth;
    float trough;
  };
  const Case cases[] = {{0.0f, 1.0f}, {0.25f, 0.5f}, {0.5f, 0.0f}, {1.0f, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    ModulatorRig rig;
    rig.set(kFreq, 0.6f);  // 100 Hz: one cycle in 480 samples
    rig.set(kDepth, c.depth);
    std::vector<float> left, right;
    rig.run(left, right, 1.0f, 480);
    EXPECT_NEAR(*std::min_element(left.begin(), left.end()), c.trough, 1e-4);
    EXPECT_NEAR(*std::max_element(left.begin(), left.end()), 1.0f, 1e-4);
  }
}

TEST(Modulator, OscVolumeMixesTheOscillatorInAtHalfScale) {
  ModulatorRig rig;
  rig.set(kFreq, 0.6f);
  rig.set(kOscVolume, 1.0f);
  std::vector<float> left, right;
  rig.run(left, right, 0.0f, 480);
  EXPECT_NEAR(*std::max_element(left.begin(), left.end()), 0.5f, 1e-4);
  EXPECT_NEAR(*std::min_element(left.begin(), left.end()), -0.5f, 1e-4);
}

TEST(Modulator, SpreadShiftsTheRightOscillator) {
  struct Case {
    float spread;
    float sign;  // right = sign · left for ring modulation of a constant input
  };
  const Case cases[] = {{0.5f, 1.0f}, {0.0f, -1.0f}, {1.0f, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spread);
    ModulatorRig rig;
    rig.set(kFreq, 0.6f);
    rig.set(kSpread, c.spread);
    std::vector<float> left, right;
    rig.run(left, right, 1.0f, 480);
    for (size_t i = 0; i < left.size(); ++i) ASSERT_NEAR(right[i], c.sign * left[i], 1e-4) << "sample " << i;
  }
}

TEST(Modulator, TriggerRestartsTheOscillatorAtPhaseZero) {
  ModulatorRig rig;
  std::vector<float> left, right;
  rig.run(left, right, 1.0f, 100);
  ASSERT_GT(Probe::phase(rig.device), 0.0);
  rig.device.trigger(rig.context);
  EXPECT_EQ(Probe::phase(rig.device), 0.0);
}

}  // namespace
