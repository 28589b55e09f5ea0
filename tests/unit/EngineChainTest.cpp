// The engine's device chain, fades, history writes, Delay send and master stage, observed with
// test devices put in place of the real ones.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Probe.h"
#include "engine/Engine.h"

using namespace fz;

namespace {

using fz::testing::Probe;

// Replaces the signal by a * x + b and records what the engine did with it.
struct TestDevice final : fz::Module {
  explicit TestDevice(bool history = false) : wantsHistory(history) {}
  void trigger(const fz::DeviceContext& context) override {
    ++triggers;
    startAtTrigger = context.historyStart;
    elapsedAtTrigger = context.elapsed;
    typeAtTrigger = context.type;
  }
  void process(float* left, float* right, int32_t count, const fz::DeviceContext&) override {
    counts.push_back(count);
    for (int32_t i = 0; i < count; ++i) {
      left[i] = a * left[i] + b;
      right[i] = a * right[i] + b;
    }
  }
  bool needsHistory() const override { return wantsHistory; }

  bool wantsHistory;
  float a = 0.0f;
  float b = 0.0f;
  int triggers = 0;
  int64_t startAtTrigger = -1;
  int64_t elapsedAtTrigger = -1;
  int32_t typeAtTrigger = -1;
  std::vector<int32_t> counts;
};

class EngineChainTest : public ::testing::Test {
 protected:
  static constexpr double kTempo = 120.0;  // 24000 samples per beat at 48 kHz

  EngineChainTest() : engine(std::make_unique<Engine>()) {
    engine->prepare(48000.0);
    plain[param::volume] = 0.5f;
    plain[param::mix] = 1.0f;
    plain[param::pan] = 0.5f;
    plain[param::trigger] = TriggerFree;
    plain[param::beats] = 4;
    plain[param::divisions] = 4;  // a step is 6000 samples
    plain[param::loop] = 1;
    for (int32_t n = 1; n <= kEffectDeviceCount; ++n) plain[size_t(orderSlotIndex(n))] = float(n - 1);
    for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
      setBlock(d, block::mix, 1.0f);
      setBlock(d, block::pan, 0.5f);
      setBlock(d, block::volume, 0.5f);
    }
  }

  void setBlock(int32_t d, int32_t c, float value) { plain[size_t(deviceBlockIndex(d, c))] = value; }
  void setStep(int32_t t, int32_t s, int32_t value) { plain[size_t(stepIndex(t, s))] = float(value); }
  void install(int32_t t, TestDevice& probe) { Probe::slots(*engine)[size_t(t)].hold(probe); }

  // Processes a constant input in blocks; returns the left output.
  std::vector<float> render(float input, int64_t frames, int32_t blockSize = 4096,
                            std::vector<float>* rightOut = nullptr) {
    std::vector<float> left(size_t(frames), input), right(size_t(frames), input);
    for (int64_t o = 0; o < frames; o += blockSize) {
      const auto count = int32_t(std::min<int64_t>(blockSize, frames - o));
      engine->process(left.data() + o, right.data() + o, count, plain.data(), false, kTempo, 0.0);
    }
    if (rightOut != nullptr) *rightOut = right;
    return left;
  }

  std::unique_ptr<Engine> engine;
  std::array<float, kParameterCount> plain{};
};

// Level of a device that starts at sample 0 and stops at the sub-block at 6016 (the first
// boundary at or after step 1's time of 6000): 2 ms up, 4 ms down, in steps of a sub-block.
double expectedLevel(int64_t n) {
  if (n < 6016) return std::min(double(n + 1) / 96.0, 1.0);
  return std::max(1.0 - double(n - 6016 + 1) / 192.0, 0.0);
}

TEST_F(EngineChainTest, FadeRampsAndMixCrossfade) {
  TestDevice probe;
  install(DeviceType::Modulator, probe);
  for (const float mix : {1.0f, 0.5f}) {
    SCOPED_TRACE(mix);
    engine->reset();
    probe.triggers = 0;
    probe.counts.clear();
    setStep(DeviceType::Modulator, 0, StepStart);
    setBlock(DeviceType::Modulator, block::mix, mix);
    const std::vector<float> out = render(1.0f, 6400);
    for (int64_t n = 0; n < 6400; ++n) {
      ASSERT_NEAR(out[size_t(n)], 1.0 - expectedLevel(n) * mix, 1e-5) << "sample " << n;
    }
    // 2 ms in and 4 ms out at 48 kHz are exactly three and six sub-blocks.
    EXPECT_EQ(out[95], 1.0f - mix);
    EXPECT_EQ(out[6016 + 191], 1.0f);
    EXPECT_EQ(probe.triggers, 1);
    // Processed while fading in, playing and fading out, then skipped.
    EXPECT_EQ(probe.counts.size(), size_t(6016 / 32 + 6));
  }
}

TEST_F(EngineChainTest, SlotsDecideTheOrderAndEachDevicePlaysOnce) {
  TestDevice doubler, adder, absent;
  doubler.a = 2.0f;
  adder.a = 1.0f;
  adder.b = 1.0f;
  install(DeviceType::Modulator, doubler);
  install(DeviceType::TapeStop, adder);
  install(DeviceType::Retrigger, absent);
  for (const int32_t t : {DeviceType::Modulator, DeviceType::TapeStop, DeviceType::Retrigger}) setStep(t, 0, StepStart);

  struct Case {
    std::array<float, 10> order;  // choice index per slot: DeviceType - 1
    float expected;               // output for an input of 1 once both are fully faded in
    size_t modulatorCalls;        // 256 samples: once per sub-block when in the chain
  };
  const Case cases[] = {
      // Tape Stop first: (1 + 1) * 2. The Retrigger is in no slot and never plays.
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4.0f, 8},
      // Modulator first: 1 * 2 + 1; its second slot is ignored.
      {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 3.0f, 8},
      // Values out of range are clamped to the first and last device.
      {{-3, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 3.0f, 8},
      {{12, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2.0f, 0},  // the Shuffler, then the Tape Stop only
  };
  for (const Case& c : cases) {
    engine->reset();
    doubler.counts.clear();
    for (int32_t n = 1; n <= 10; ++n) plain[size_t(orderSlotIndex(n))] = c.order[size_t(n - 1)];
    const std::vector<float> out = render(1.0f, 256);
    EXPECT_NEAR(out[255], c.expected, 1e-5);
    EXPECT_TRUE(absent.counts.empty());
    EXPECT_EQ(doubler.counts.size(), c.modulatorCalls);
  }
}

TEST_F(EngineChainTest, HistoryHoldsTheChainSignalAtTheDevicesSlot) {
  TestDevice silencer, recorder(true);
  install(DeviceType::Modulator, silencer);  // slot 1: turns the signal into 0 once faded in
  install(DeviceType::TapeStop, recorder);   // slot 2
  setStep(DeviceType::Modulator, 0, StepStart);
  setStep(DeviceType::TapeStop, 1, StepStart);
  render(1.0f, 6400);
  const fz::HistoryBuffer& history = Probe::slots(*engine)[DeviceType::TapeStop].history;
  EXPECT_EQ(history.writePos, 6400);
  EXPECT_NEAR(history.left[0], 1.0f - 1.0f / 96.0f * 1.0f, 1e-6);
  EXPECT_EQ(history.left[200], 0.0f);
  // Triggered at the sub-block that starts at 6016, with the history position of its first sample.
  EXPECT_EQ(recorder.triggers, 1);
  EXPECT_EQ(recorder.startAtTrigger, 6016);
  EXPECT_EQ(recorder.elapsedAtTrigger, 0);
  EXPECT_EQ(recorder.typeAtTrigger, DeviceType::TapeStop);
  EXPECT_EQ(Probe::slots(*engine)[DeviceType::TapeStop].elapsed, 6400 - 6016);
  // Elapsed time keeps counting while the device is faded out.
  setStep(DeviceType::TapeStop, 1, StepOff);
  render(1.0f, 6400);
  EXPECT_EQ(Probe::slots(*engine)[DeviceType::TapeStop].elapsed, 2 * 6400 - 6016);
}

TEST_F(EngineChainTest, BlocksAreSplitIntoSubBlocksOf32) {
  TestDevice probe;
  probe.a = 1.0f;
  install(DeviceType::Modulator, probe);
  setStep(DeviceType::Modulator, 0, StepHold);
  render(1.0f, 0);
  EXPECT_TRUE(probe.counts.empty());
  EXPECT_EQ(engine->currentStep.load(), -1);
  render(1.0f, 100, 100);
  EXPECT_EQ(probe.counts, (std::vector<int32_t>{32, 32, 32, 4}));
}

TEST_F(EngineChainTest, OutputDoesNotDependOnTheBlockSize) {
  setStep(DeviceType::Reverser, 0, StepStart);
  setStep(DeviceType::TapeStop, 2, StepStart);
  std::vector<float> reference;
  for (const int32_t blockSize : {32, 64, 4096}) {
    SCOPED_TRACE(blockSize);
    engine = std::make_unique<Engine>();
    engine->prepare(48000.0);
    std::vector<float> left(20000), right(20000);
    for (size_t n = 0; n < left.size(); ++n) left[n] = right[n] = std::sin(0.01f * float(n));
    for (size_t o = 0; o < left.size(); o += size_t(blockSize)) {
      const auto count = int32_t(std::min<size_t>(size_t(blockSize), left.size() - o));
      engine->process(left.data() + o, right.data() + o, count, plain.data(), false, kTempo, 0.0);
    }
    if (reference.empty()) reference = left;
    EXPECT_EQ(left, reference);
  }
}

TEST_F(EngineChainTest, DelayEchoesOutlastItsStep) {
  // A 16th-note step of the Delay, 1/8-bar echoes (12000 samples), feedback 0.5.
  setStep(DeviceType::Delay, 0, StepStart);
  setBlock(DeviceType::Delay, block::firstSlot + 0, 0.333f);  // Time
  setBlock(DeviceType::Delay, block::firstSlot + 1, 1.0f);    // Timing "Even"
  setBlock(DeviceType::Delay, block::firstSlot + 2, 1.0f);    // Slew: glide within a few samples
  setBlock(DeviceType::Delay, block::firstSlot + 3, 0.5f);    // Spread
  setBlock(DeviceType::Delay, block::firstSlot + 4, 1.0f);    // Send
  setBlock(DeviceType::Delay, block::firstSlot + 5, 0.5f);    // Feedback
  setBlock(DeviceType::Delay, block::firstSlot + 6, 1.0f);    // Return
  std::vector<float> left(40000, 0.0f), right(40000, 0.0f);
  left[1000] = right[1000] = 1.0f;
  for (size_t o = 0; o < left.size(); o += 4096) {
    const auto count = int32_t(std::min<size_t>(4096, left.size() - o));
    engine->process(left.data() + o, right.data() + o, count, plain.data(), false, kTempo, 0.0);
  }
  // The dry impulse passes, and the echoes come 12000 and 24000 samples later, long after the
  // step (and the Delay's input) ended at 6016.
  EXPECT_NEAR(left[1000], 1.0f, 1e-6);
  EXPECT_GT(std::fabs(left[13000]) + std::fabs(left[13001]), 0.5f);
  EXPECT_GT(std::fabs(left[25000]) + std::fabs(left[25001]), 0.25f);
  EXPECT_LT(std::fabs(left[20000]), 1e-6f);
}

TEST_F(EngineChainTest, SilentDelayWithoutATailIsSkipped) {
  // With nothing ever sent, the Delay costs nothing and adds nothing.
  const std::vector<float> out = render(0.25f, 512);
  EXPECT_NEAR(out[511], 0.25f, 1e-7);
  EXPECT_TRUE(Probe::delay(*engine).tailFinished());
}

TEST_F(EngineChainTest, MasterStage) {
  struct Case {
    const char* name;
    float input;
    float mix, volume, pan, softClip;
    float left, right;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The chain is the dry signal here (nothing plays), so Mix only matters with a device; see below.
  const Case cases[] = {
      {"unity", 0.5f, 1, 0.5f, 0.5f, 0, 0.5f, 0.5f},
      {"volume doubles at 1", 0.5f, 1, 1.0f, 0.5f, 0, 1.0f, 1.0f},
      {"pan hard left", 0.5f, 1, 0.5f, 0.0f, 0, 0.5f, 0.0f},
      {"pan three quarters right", 0.5f, 1, 0.5f, 0.75f, 0, 0.25f, 0.5f},
      {"soft clip", 2.0f, 1, 0.5f, 0.5f, 1, 2.0f * 31.0f / 63.0f, 2.0f * 31.0f / 63.0f},
      {"soft clip above 3", 4.0f, 1, 0.5f, 0.5f, 1, 1.0f, 1.0f},
      {"just below the limit", 49.0f, 1, 0.5f, 0.5f, 0, 49.0f, 49.0f},
      {"at the limit", 25.0f, 1, 1.0f, 0.5f, 0, 0.0f, 0.0f},
      {"not a number", nan, 1, 0.5f, 0.5f, 0, 0.0f, 0.0f},
      {"infinite", inf, 1, 0.5f, 0.5f, 1, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plain[param::mix] = c.mix;
    plain[param::volume] = c.volume;
    plain[param::pan] = c.pan;
    plain[param::softClip] = c.softClip;
    std::vector<float> right;
    const std::vector<float> left = render(c.input, 64, 64, &right);
    EXPECT_FLOAT_EQ(left[63], c.left);
    EXPECT_FLOAT_EQ(right[63], c.right);
  }
}

TEST_F(EngineChainTest, MasterMixBlendsChainAndDry) {
  TestDevice silencer;
  install(DeviceType::Modulator, silencer);
  setStep(DeviceType::Modulator, 0, StepStart);
  plain[param::mix] = 0.25f;
  const std::vector<float> out = render(1.0f, 256);
  EXPECT_NEAR(out[255], 0.75f, 1e-6);  // 0.25 * chain (0) + 0.75 * dry (1)
}

TEST_F(EngineChainTest, FilterChoiceOfADeviceShapesItsOutput) {
  TestDevice passThrough;
  passThrough.a = 1.0f;
  install(DeviceType::Modulator, passThrough);
  setStep(DeviceType::Modulator, 0, StepStart);
  setBlock(DeviceType::Modulator, block::cutoff, 0.5f);
  struct Case {
    float filter;
    float expected;  // a constant input after the filter has settled
  };
  const Case cases[] = {{0, 1.0f}, {1, 1.0f}, {2, 0.0f}, {3, 0.0f}, {4, 1.0f}, {7, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    engine->reset();
    setBlock(DeviceType::Modulator, block::filter, c.filter);
    const std::vector<float> out = render(1.0f, 4800);
    EXPECT_NEAR(out.back(), c.expected, 1e-3);
  }
}

TEST_F(EngineChainTest, FreePositionContinuesAcrossTempoChanges) {
  render(0.0f, 24000);  // one beat at 120 BPM
  EXPECT_DOUBLE_EQ(Probe::freeRunningPosition(*engine), 1.0);
  std::vector<float> left(12000, 0.0f), right(12000, 0.0f);
  engine->process(left.data(), right.data(), 12000, plain.data(), false, 60.0, 0.0);
  EXPECT_DOUBLE_EQ(Probe::freeRunningPosition(*engine), 1.25);
  // Tempo 0 or NaN from the host means 120 BPM.
  engine->process(left.data(), right.data(), 12000, plain.data(), false, std::nan(""), 0.0);
  EXPECT_DOUBLE_EQ(Probe::freeRunningPosition(*engine), 1.75);
  engine->process(left.data(), right.data(), 12000, plain.data(), false, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(Probe::freeRunningPosition(*engine), 2.25);
  engine->reset();
  EXPECT_DOUBLE_EQ(Probe::freeRunningPosition(*engine), 0.0);
}

TEST_F(EngineChainTest, StepDueAtAnExactBoundaryStartsThere) {
  // 120 BPM, 48 kHz, Divisions 3: a step every 8000 samples; the one due at 56000 starts there.
  plain[param::divisions] = 3;
  plain[param::beats] = 8;
  std::vector<int32_t> stepAtBlock;
  std::vector<float> left(32), right(32);
  for (int32_t b = 0; b < 56000 / 32 + 1; ++b) {
    engine->process(left.data(), right.data(), 32, plain.data(), false, kTempo, 0.0);
    stepAtBlock.push_back(engine->currentStep.load());
  }
  EXPECT_EQ(stepAtBlock[56000 / 32 - 1], 6);
  EXPECT_EQ(stepAtBlock[56000 / 32], 7);
}

TEST_F(EngineChainTest, HostPositionDrivesTheStepsWhilePlaying) {
  plain[param::trigger] = TriggerHost;
  std::vector<float> left(64), right(64);
  // Position 2.25 beats with Divisions 4 is step 9; 32 samples later it still is.
  engine->process(left.data(), right.data(), 32, plain.data(), true, kTempo, 2.25);
  EXPECT_EQ(engine->currentStep.load(), 9);
  // A sub-block that reaches the next step's time: 2.5 - 31 samples; its second sub-block is at
  // 2.5 + 1 sample.
  engine->process(left.data(), right.data(), 64, plain.data(), true, kTempo, 2.5 - 31.0 / 24000.0);
  EXPECT_EQ(engine->currentStep.load(), 10);
  engine->process(left.data(), right.data(), 32, plain.data(), false, kTempo, 2.5);
  EXPECT_EQ(engine->currentStep.load(), -1);
}

}  // namespace
