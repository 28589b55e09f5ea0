#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "DeviceTestRig.h"
#include "Probe.h"
#include "engine/devices/Stretcher.h"
#include "params/DeviceUnits.h"
#include "params/ParameterLayout.h"

namespace fz {
namespace {

using fz::testing::Probe;

using testing::DeviceRig;

constexpr float kSampleRate = 48000.0f;
constexpr double kSamplesPerBar = 96000.0;

StereoSample sineSignal(int64_t position) {
  const double phase = 2.0 * std::numbers::pi * 440.0 * static_cast<double>(position) / kSampleRate;
  return {0.5f * static_cast<float>(std::sin(phase)), 0.25f * static_cast<float>(std::cos(phase))};
}

// Speed, Grain, Smoothing, GM Depth, GM Attack, GM Release, Jitter.
DeviceRig makeRig(float speed, float grain, float smoothing, float gmDepth, float jitter,
                  int32_t historyLength = 1 << 15, float sampleRate = kSampleRate) {
  DeviceRig rig(DeviceType::Stretcher, historyLength, sampleRate, kSamplesPerBar);
  const float values[] = {speed, grain, smoothing, gmDepth, 0.0f, 0.0f, jitter};
  for (int32_t k = 0; k < 7; ++k) rig.setDeviceParameter(k, values[k]);
  return rig;
}

struct OverlapCase {
  const char* name;
  float grain;
  float smoothing;
  float gain;  // output over the live signal once two grains overlap
  float tolerance;
};

const OverlapCase kOverlapCases[] = {
    {"smoothstep windows half a grain apart add up to 1", 0.0f, 1.0f, 0.8f, 1e-5f},
    {"the default grain, not a whole number of samples, comes close", 0.242f, 1.0f, 0.8f, 0.02f},
    {"below Smoothing 0.02 the grains are rectangular and two of them add", 0.0f, 0.01f, 1.6f, 1e-5f},
};

TEST(StretcherTest, AtSpeedOneOverlappingGrainsReplayTheLiveSignal) {
  for (const OverlapCase& c : kOverlapCases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig = makeRig(1.0f, c.grain, c.smoothing, 0.5f, 0.0f);
    Stretcher stretcher;
    const auto out = rig.render(stretcher, sineSignal, 4800);
    const double firstOverlap = grainSeconds(static_cast<double>(c.grain)) * kSampleRate / 2.0 + 1.0;
    float worst = 0.0f;
    for (size_t i = static_cast<size_t>(firstOverlap); i < out.left.size(); ++i) {
      const StereoSample x = sineSignal(static_cast<int64_t>(i));
      worst = std::max({worst, std::fabs(out.left[i] - c.gain * x.left), std::fabs(out.right[i] - c.gain * x.right)});
    }
    EXPECT_LT(worst, c.tolerance * 0.5f);
  }
}

// One non-finite input sample must not stop the grains for good: grain starts (each draws one
// random number) go on once it has passed.
TEST(StretcherTest, KeepsStartingGrainsAfterANonFiniteInputSample) {
  DeviceRig rig = makeRig(0.3f, 0.0f, 1.0f, 1.0f, 0.5f);  // GM Depth 1: lengths follow the envelope
  Stretcher stretcher;
  uint32_t generatorBefore = 0;
  int64_t block = 0;
  const auto spoiled = [](int64_t position) {
    return position == 100 ? StereoSample{std::nanf(""), std::nanf("")} : sineSignal(position);
  };
  rig.render(stretcher, spoiled, 4800, 32, [&] {
    if (++block == 100) generatorBefore = rig.generator;
  });
  EXPECT_NE(rig.generator, generatorBefore);
  EXPECT_TRUE(std::isfinite(Probe::envelope(stretcher)));
  EXPECT_TRUE(std::isfinite(Probe::spawnCountdown(stretcher)));
}

struct SourceCase {
  float speed;
  double rate;  // source samples per output sample
};

const SourceCase kSourceCases[] = {{0.0f, 0.05}, {0.5f, 0.525}, {1.0f, 1.0}};

// The input is its own history position, so the output shows where the grains read. A grain
// started a samples ago reads rate * n + (1 - rate) * a at output sample n. At 8 kHz a second is
// short to render and Grain 0 is 32 samples long.
TEST(StretcherTest, SourceMovesAtTheSpeedSinceTheTrigger) {
  constexpr float sampleRate = 8000.0f;
  constexpr double grainLength = 32.0;
  for (const SourceCase& c : kSourceCases) {
    SCOPED_TRACE(c.speed);
    DeviceRig rig = makeRig(c.speed, 0.0f, 1.0f, 0.5f, 0.0f, 1 << 14, sampleRate);
    Stretcher stretcher;
    const auto out = rig.render(stretcher, testing::rampSignal, 8001);
    // One second after the trigger Speed 0 reads from 50 ms after the trigger point.
    for (int64_t n : {2000, 4000, 8000}) {
      SCOPED_TRACE(n);
      const double read = out.left[static_cast<size_t>(n)] / 0.8;
      EXPECT_GE(read, c.rate * n - 0.5);
      EXPECT_LE(read, c.rate * n + (1.0 - c.rate) * grainLength + 0.5);
    }
  }
}

TEST(StretcherTest, SourceOlderThanTheHistoryIsSilence) {
  // At Speed 0 the source falls behind by 0.95 samples per sample: after about 4300 samples it is
  // further back than a history of 4096 samples reaches.
  DeviceRig rig = makeRig(0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 4096);
  Stretcher stretcher;
  const auto out = rig.render(stretcher, sineSignal, 5000);
  EXPECT_GT(*std::max_element(out.left.begin() + 3000, out.left.begin() + 3200), 0.1f);
  for (size_t i = 4600; i < out.left.size(); ++i) ASSERT_EQ(out.left[i], 0.0f) << i;
}

struct LengthCase {
  const char* name;
  float gmDepth;
  float jitter;
  float level;  // of a constant input, for the envelope
  double shortest;
  double longest;
  double spread;  // how near the extremes the observed lengths must come
};

const LengthCase kLengthCases[] = {
    {"GM Depth 0.5: the nominal length", 0.5f, 0.0f, 1.0f, 192.0, 192.0, 0.0},
    {"GM Depth 1, loud: three octaves longer", 1.0f, 0.0f, 1.0f, 1536.0, 1536.0, 0.0},
    {"GM Depth 1, envelope 0.25: one and a half octaves", 1.0f, 0.0f, 0.25f, 192.0 * std::exp2(1.5),
     192.0 * std::exp2(1.5), 0.0},
    {"GM Depth 1, silence: the nominal length", 1.0f, 0.0f, 0.0f, 192.0, 192.0, 0.0},
    {"GM Depth 0, loud: 24 samples raised to the 32-sample floor", 0.0f, 0.0f, 1.0f, 32.0, 32.0, 0.0},
    {"Jitter 1: spread between 0.2 and 1.8 times", 0.5f, 1.0f, 1.0f, 0.2 * 192.0, 1.8 * 192.0, 20.0},
};

TEST(StretcherTest, GrainLengthFollowsEnvelopeAndJitter) {
  for (const LengthCase& c : kLengthCases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig = makeRig(1.0f, 0.0f, 1.0f, c.gmDepth, c.jitter);
    Stretcher stretcher;
    // Grains start at least 16 samples apart, so calls of 16 samples see each one start.
    struct Start {
      int64_t time;
      double length;
    };
    std::vector<Start> starts;
    const float level = c.level;
    rig.render(
        stretcher,
        [level](int64_t) {
          return StereoSample{level, level};
        },
        6000, 16,
        [&] {
          for (const Stretcher::Grain& grain : Probe::grains(stretcher)) {
            if (grain.grainActive && grain.grainAge <= 16.0) {
              starts.push_back({rig.slot.elapsed - static_cast<int64_t>(grain.grainAge), grain.grainLength});
            }
          }
        });
    // Leave the first grain to the envelope's attack.
    const auto settled = std::find_if(starts.begin(), starts.end(), [](const Start& s) { return s.time > 0; });
    ASSERT_GE(starts.end() - settled, 6);
    double shortest = settled->length;
    double longest = settled->length;
    for (auto s = settled; s != starts.end(); ++s) {
      shortest = std::min(shortest, s->length);
      longest = std::max(longest, s->length);
      // Without jitter no start is ever dropped: the next grain starts half a grain later.
      if (c.jitter == 0.0f && s + 1 != starts.end()) {
        EXPECT_EQ((s + 1)->time - s->time, static_cast<int64_t>(std::ceil(s->length / 2.0)));
      }
    }
    // The envelope settles within a few float steps of the input level.
    const double slack = 1e-5 * c.longest;
    EXPECT_GE(shortest, c.shortest - slack);
    EXPECT_LE(shortest, c.shortest + c.spread + slack);
    EXPECT_LE(longest, c.longest + slack);
    EXPECT_GE(longest, c.longest - c.spread - slack);
  }
}

}  // namespace
}  // namespace fz
