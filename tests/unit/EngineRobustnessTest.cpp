// Random parameter values, hostile tempos, every sample rate and block size: the output stays a
// finite signal below the output limit and the engine's own state stays finite.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Probe.h"
#include "engine/Engine.h"
#include "engine/devices/Random.h"
#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"

using namespace fz;

namespace {

using fz::testing::Probe;

// Plain values of random normalized values, as the process entry computes them; every device is
// in the chain and the pattern is dense so that most devices play.
void randomPlainValues(const ParameterTable& table, uint32_t& state, std::array<float, kParameterCount>& plain) {
  for (int32_t i = 0; i < kParameterCount; ++i) {
    plain[size_t(i)] = table.descriptor(i).fromNormalized(unitRandom(state));
  }
  for (int32_t n = 1; n <= kEffectDeviceCount; ++n) plain[size_t(orderSlotIndex(n))] = float(n - 1);
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    plain[size_t(muteIndex(t))] = 0.0f;
    for (int32_t s = 0; s < kPatternLength; ++s) {
      plain[size_t(stepIndex(t, s))] =
          unitRandom(state) < 0.15f ? float(StepOff) : float(s % 3 == 0 ? StepStart : StepHold);
    }
  }
  plain[param::trigger] = TriggerFree;
  plain[param::mix] = 1.0f;
  plain[param::volume] = std::max(plain[param::volume], 0.5f);
}

bool stateIsFinite(const Engine& engine) {
  for (int32_t d = 1; d < kDeviceTypeCount; ++d) {
    const DeviceSlot& slot = Probe::slots(engine)[size_t(d)];
    const float level = Probe::level(slot.fade);
    if (!(level >= 0.0f && level <= 1.0f)) return false;
    for (const fz::FilterChannel& f : {Probe::filterLeft(slot.output), Probe::filterRight(slot.output)}) {
      if (!std::isfinite(f.s1) || !std::isfinite(f.s2)) return false;
    }
  }
  return std::isfinite(Probe::freeRunningPosition(engine));
}

TEST(EngineRobustness, OutputStaysFiniteForAnyParametersTempoRateAndBlockSize) {
  ParameterTable table;
  buildParameterTable(table);
  ASSERT_EQ(table.count(), kParameterCount);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double tempos[] = {0.0, 1.0, 999.0, nan, 120.0, -50.0, inf};
  const int32_t blockSizes[] = {1, 7, 32, 100, 513};
  uint32_t state = 12345;
  std::array<float, kParameterCount> plain{};
  std::vector<float> left(8192), right(8192);

  for (const double sampleRate : {8000.0, 44100.0, 96000.0, 384000.0}) {
    auto engine = std::make_unique<Engine>();
    engine->prepare(sampleRate);
    int64_t played = 0;
    for (const double tempo : tempos) {
      randomPlainValues(table, state, plain);
      for (const bool playing : {false, true}) {
        for (const int32_t blockSize : blockSizes) {
          SCOPED_TRACE(::testing::Message() << sampleRate << " Hz, " << tempo << " BPM, block " << blockSize
                                            << (playing ? ", host playing" : ""));
          for (int32_t b = 0; b < 512 / blockSize + 1; ++b) {
            for (int32_t i = 0; i < blockSize; ++i) {
              left[size_t(i)] = 2.0f * unitRandom(state) - 1.0f;
              right[size_t(i)] = 2.0f * unitRandom(state) - 1.0f;
            }
            const double position = playing ? double(played) / 9000.0 : nan;
            engine->process(left.data(), right.data(), blockSize, plain.data(), playing, tempo, position);
            played += blockSize;
            for (int32_t i = 0; i < blockSize; ++i) {
              ASSERT_TRUE(std::fabs(left[size_t(i)]) < 50.0f && std::fabs(right[size_t(i)]) < 50.0f);
            }
          }
          ASSERT_TRUE(stateIsFinite(*engine));
        }
      }
    }
    // The largest block a host may send.
    randomPlainValues(table, state, plain);
    for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = std::sin(0.03f * float(i));
    engine->process(left.data(), right.data(), 8192, plain.data(), false, 140.0, 0.0);
    for (size_t i = 0; i < left.size(); ++i) ASSERT_TRUE(std::fabs(left[i]) < 50.0f && std::fabs(right[i]) < 50.0f);
    EXPECT_TRUE(stateIsFinite(*engine));
  }
}

TEST(EngineRobustness, HostileInputSamplesAreDroppedAtTheOutput) {
  auto engine = std::make_unique<Engine>();
  engine->prepare(48000.0);
  ParameterTable table;
  buildParameterTable(table);
  uint32_t state = 99;
  std::array<float, kParameterCount> plain{};
  randomPlainValues(table, state, plain);
  std::vector<float> left(4096), right(4096);
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = i % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f;
    right[i] = i % 89 == 0 ? std::numeric_limits<float>::infinity() : 1e20f;
  }
  engine->process(left.data(), right.data(), 4096, plain.data(), false, 120.0, 0.0);
  for (size_t i = 0; i < left.size(); ++i) ASSERT_TRUE(std::fabs(left[i]) < 50.0f && std::fabs(right[i]) < 50.0f) << i;
}

// Whatever rate a host announces, the buffers that hold seconds of audio stay within what
// 384 kHz needs.
TEST(EngineRobustness, BuffersAreBoundedWhateverTheRate) {
  auto reference = std::make_unique<Engine>();
  reference->prepare(384000.0);
  for (const double rate : {1234567.8, 1e7, 1.0, 1234.5678}) {
    SCOPED_TRACE(rate);
    auto engine = std::make_unique<Engine>();
    engine->prepare(rate);
    for (int32_t d = 1; d < kDeviceTypeCount; ++d) {
      EXPECT_LE(Probe::slots(*engine)[size_t(d)].history.left.size(),
                Probe::slots(*reference)[size_t(d)].history.left.size())
          << d;
    }
    EXPECT_LE(Probe::lineLeft(Probe::delay(*engine)).size(), Probe::lineLeft(Probe::delay(*reference)).size());
    std::vector<float> left(512, 0.25f), right(512, -0.25f);
    ParameterTable table;
    buildParameterTable(table);
    uint32_t state = 5;
    std::array<float, kParameterCount> plain{};
    randomPlainValues(table, state, plain);
    engine->process(left.data(), right.data(), 512, plain.data(), false, 120.0, 0.0);
    for (size_t i = 0; i < left.size(); ++i) ASSERT_TRUE(std::fabs(left[i]) < 50.0f && std::fabs(right[i]) < 50.0f);
  }
}

// A reset marks what the history buffers and the Delay lines hold as past instead of clearing
// them, and everything sounds exactly as if they had been cleared.
TEST(EngineRobustness, ResetSoundsAsIfTheBuffersWereCleared) {
  ParameterTable table;
  buildParameterTable(table);
  uint32_t state = 77;
  std::array<float, kParameterCount> plain{};
  randomPlainValues(table, state, plain);
  auto run = [&](bool clearByHand) {
    auto engine = std::make_unique<Engine>();
    engine->prepare(48000.0);
    std::vector<float> left(256), right(256), out;
    uint32_t noise = 3;
    auto block = [&] {
      for (size_t i = 0; i < left.size(); ++i) {
        left[i] = 2.0f * unitRandom(noise) - 1.0f;
        right[i] = 2.0f * unitRandom(noise) - 1.0f;
      }
      engine->process(left.data(), right.data(), 256, plain.data(), false, 120.0, 0.0);
      out.insert(out.end(), left.begin(), left.end());
      out.insert(out.end(), right.begin(), right.end());
    };
    for (int b = 0; b < 400; ++b) block();
    engine->reset();
    if (clearByHand) {
      for (DeviceSlot& slot : Probe::slots(*engine)) {
        std::fill(slot.history.left.begin(), slot.history.left.end(), 0.0f);
        std::fill(slot.history.right.begin(), slot.history.right.end(), 0.0f);
      }
      std::fill(Probe::lineLeft(Probe::delay(*engine)).begin(), Probe::lineLeft(Probe::delay(*engine)).end(), 0.0f);
      std::fill(Probe::lineRight(Probe::delay(*engine)).begin(), Probe::lineRight(Probe::delay(*engine)).end(), 0.0f);
    } else {
      bool kept = false;
      for (const DeviceSlot& slot : Probe::slots(*engine)) {
        for (float v : slot.history.left) kept = kept || v != 0.0f;
      }
      EXPECT_TRUE(kept) << "the reset does not touch the buffers' contents";
    }
    for (int b = 0; b < 600; ++b) block();
    return out;
  };
  const std::vector<float> marked = run(false);
  const std::vector<float> cleared = run(true);
  ASSERT_EQ(marked.size(), cleared.size());
  for (size_t i = 0; i < marked.size(); ++i) {
    ASSERT_EQ(std::bit_cast<uint32_t>(marked[i]), std::bit_cast<uint32_t>(cleared[i])) << "sample " << i;
  }
}

}  // namespace
