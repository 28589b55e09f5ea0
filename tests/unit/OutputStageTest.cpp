#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "Probe.h"
#include "engine/devices/OutputStage.h"
#include "params/DeviceUnits.h"
#include "params/ParameterLayout.h"

using namespace fz;

namespace {

using fz::testing::Probe;

struct StageRig {
  fz::OutputStage stage;
  std::array<float, kDeviceBlockSize> block{};
  fz::DeviceContext context;

  explicit StageRig(float sampleRate, float cutoff = 0.5f, float q = 0.0f) {
    context.sampleRate = sampleRate;
    context.parameters = block.data();
    block[block::cutoff] = cutoff;
    block[block::q] = q;
  }

  // Runs the signal through the stage in sub-blocks of 32, both channels alike.
  std::vector<float> run(std::vector<float> signal, int32_t filterType, float pan = 0.5f, float gain = 1.0f) {
    std::vector<float> right = signal;
    for (size_t o = 0; o < signal.size(); o += 32) {
      const auto count = int32_t(std::min<size_t>(32, signal.size() - o));
      stage.process(signal.data() + o, right.data() + o, count, filterType, context, pan, gain);
    }
    return signal;
  }
};

// Magnitude of the trapezoidal state-variable filter at f: the analog prototype with
// s = j * tan(pi f / fs) / tan(pi fc / fs).
double analyticMagnitude(int32_t filterType, double f, double fc, double fs, double k) {
  const double w = std::tan(std::numbers::pi * f / fs) / std::tan(std::numbers::pi * fc / fs);
  const std::complex<double> s(0.0, w);
  const std::complex<double> d = s * s + k * s + 1.0;
  switch (filterType) {
    case 1: return std::abs(1.0 / d);
    case 2: return std::abs(s * s / d);
    case 3: return std::abs(k * s / d);
    default: return std::abs((s * s + 1.0) / d);
  }
}

// Amplitude of the component at f in y[from, from + length), by projection on sine and cosine.
double toneAmplitude(const std::vector<float>& y, double f, double fs, size_t from, size_t length) {
  double a = 0.0, b = 0.0;
  for (size_t n = from; n < from + length; ++n) {
    const double phase = 2.0 * std::numbers::pi * f * double(n) / fs;
    a += y[n] * std::sin(phase);
    b += y[n] * std::cos(phase);
  }
  return 2.0 / double(length) * std::hypot(a, b);
}

TEST(OutputStage, FilterMatchesTheTrapezoidalResponseOnSineTones) {
  const double fs = 48000.0;
  const float cutoff = float(cutoffValue(1000.0));
  const double fc = cutoffHertz(double(cutoff));
  const char* names[] = {"", "LP", "HP", "BP", "BS"};
  // Tone frequencies with a whole number of periods in the measured 9600 samples.
  const double tones[] = {100.0, 500.0, 1000.0, 3000.0, 12000.0};
  for (const float qParam : {0.0f, 0.5f}) {
    const double k = 1.0 / filterQ(double(qParam));
    for (int32_t type = 1; type <= 4; ++type) {
      for (const double f : tones) {
        SCOPED_TRACE(::testing::Message() << names[type] << " Q " << qParam << " tone " << f);
        StageRig rig(float(fs), cutoff, qParam);
        std::vector<float> x(4800 + 9600);
        for (size_t n = 0; n < x.size(); ++n) x[n] = float(std::sin(2.0 * std::numbers::pi * f * double(n) / fs));
        const std::vector<float> y = rig.run(x, type);
        const double measured = toneAmplitude(y, f, fs, 4800, 9600);
        const double expected = analyticMagnitude(type, f, fc, fs, k);
        EXPECT_NEAR(measured, expected, 0.005 * expected + 0.002);
      }
    }
  }
}

TEST(OutputStage, CoefficientsFollowCutoffAndQ) {
  struct Case {
    float sampleRate;
    float cutoff;
    float q;
    double fc;
    double k;
  };
  const Case cases[] = {
      {44100.0f, 1.0f, 0.0f, 19845.0, 2.0},  // 20 kHz is above 0.45 * 44.1 kHz
      {48000.0f, 0.0f, 1.0f, 20.0, 0.05},    // 20 Hz, Q 20
      {96000.0f, 1.0f, 0.5f, 20000.0, 1.0 / (0.5 * std::sqrt(40.0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sampleRate);
    StageRig rig(c.sampleRate, c.cutoff, c.q);
    rig.run(std::vector<float>(32, 0.0f), 1);
    const double g = std::tan(std::numbers::pi * c.fc / c.sampleRate);
    const double a1 = 1.0 / (1.0 + g * (g + c.k));
    for (const fz::FilterChannel& channel : {Probe::filterLeft(rig.stage), Probe::filterRight(rig.stage)}) {
      EXPECT_NEAR(channel.k, c.k, 1e-5);
      EXPECT_NEAR(channel.a1, a1, 1e-5);
      EXPECT_NEAR(channel.a2, g * a1, 1e-5);
      EXPECT_NEAR(channel.a3, g * g * a1, 1e-5);
    }
  }
}

TEST(OutputStage, PanAndVolumeWithTheFilterOff) {
  struct Case {
    float pan;
    float gain;
    float left;
    float right;
  };
  const Case cases[] = {
      {0.5f, 1.0f, 1.0f, 1.0f},   // centre, Volume 0.5
      {0.0f, 1.0f, 1.0f, 0.0f},   // hard left
      {1.0f, 1.0f, 0.0f, 1.0f},   // hard right
      {0.75f, 2.0f, 1.0f, 2.0f},  // half right at Volume 1
      {0.25f, 0.5f, 0.5f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    StageRig rig(48000.0f);
    Probe::filterLeft(rig.stage).s1 = 0.25f;
    std::vector<float> left(8, 1.0f), right(8, 1.0f);
    rig.stage.process(left.data(), right.data(), 8, 0, rig.context, c.pan, c.gain);
    EXPECT_FLOAT_EQ(left[7], c.left);
    EXPECT_FLOAT_EQ(right[7], c.right);
    EXPECT_EQ(Probe::filterLeft(rig.stage).s1, 0.25f);  // "Off" leaves the filter state alone
  }
}

TEST(OutputStage, FilterTypesAboveFourActAsBandStop) {
  StageRig a(48000.0f, 0.5f, 0.3f), b(48000.0f, 0.5f, 0.3f);
  std::vector<float> x(256);
  for (size_t n = 0; n < x.size(); ++n) x[n] = float(std::sin(0.05 * double(n)));
  EXPECT_EQ(a.run(x, 4), b.run(x, 9));
}

TEST(OutputStage, PoisonedStateRecoversOnTheNextSample) {
  StageRig rig(48000.0f);
  std::vector<float> x(64, 0.5f);
  x[3] = std::nanf("");
  x[10] = 1e30f;
  const std::vector<float> y = rig.run(x, 1);
  EXPECT_TRUE(std::isfinite(Probe::filterLeft(rig.stage).s1));
  EXPECT_TRUE(std::isfinite(Probe::filterLeft(rig.stage).s2));
  for (size_t n = 11; n < y.size(); ++n) EXPECT_TRUE(std::isfinite(y[n])) << n;
}

}  // namespace
