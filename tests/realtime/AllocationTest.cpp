// The audio path allocates nothing: this executable replaces the global allocation functions
// (tests/support/CountingAllocator.cpp), loads the built plug-in and fails if processReplacing
// allocates or frees memory after its first block, with every device playing and parameters,
// tempo, transport and MIDI changing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "params/ParameterLayout.h"
#include "tests/support/AllocationCounter.h"
#include "tools/vsthost/VstHost.h"
#include "vst2/Vst2.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

constexpr int32_t kMaxFrames = 4096;

// Normalized value of a choice index among count choices.
float choice(int32_t index, int32_t count) { return float(index) / float(count - 1); }

class Realtime : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
    ASSERT_TRUE(plugin) << error;
    plugin->transport.sampleRate = 48000.0;
    plugin->start(48000.0, 512);
    // Every device in the chain, fully wet, and every row playing: a Start every fourth step and
    // Holds between them.
    plugin->setParameter(param::trigger, choice(TriggerFree, 4));
    plugin->setParameter(param::loop, 1.0f);
    for (int32_t n = 1; n <= kEffectDeviceCount; ++n) plugin->setParameter(orderSlotIndex(n), choice(n - 1, 10));
    for (int32_t d = 1; d <= kEffectDeviceCount; ++d) plugin->setParameter(deviceBlockIndex(d, block::mix), 1.0f);
    for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
      plugin->setParameter(muteIndex(t), 0.0f);
      for (int32_t s = 0; s < kPatternLength; ++s) {
        plugin->setParameter(stepIndex(t, s), choice(s % 4 == 0 ? StepStart : StepHold, 3));
      }
    }
    inLeft.resize(kMaxFrames);
    inRight.resize(kMaxFrames);
    outLeft.resize(kMaxFrames);
    outRight.resize(kMaxFrames);
    for (int32_t i = 0; i < kMaxFrames; ++i) {
      inLeft[size_t(i)] = 0.5f * std::sin(0.01f * float(i));
      inRight[size_t(i)] = 0.5f * std::cos(0.013f * float(i));
    }
  }

  // One processReplacing call, counted unless it is a warm-up.
  void processBlock(int32_t frames, bool singleOutput, bool counted) {
    float* inputs[] = {inLeft.data(), inRight.data()};
    float* outputs[] = {outLeft.data(), singleOutput ? outLeft.data() : outRight.data()};
    fz::testing::watch(counted);
    plugin->process(inputs, outputs, frames);
    fz::testing::watch(false);
  }

  // Parameter, tempo, transport and MIDI changes between blocks, made on the host's side.
  void changeSomething(uint32_t round) {
    uint32_t x = round * 2654435761u + 1u;
    for (int32_t n = 0; n < 24; ++n) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const int32_t d = 1 + int32_t(x % 10);
      const int32_t c = int32_t((x >> 8) % 14);
      if (c == block::mix) continue;
      plugin->setParameter(deviceBlockIndex(d, c), float(x >> 8) / 16777216.0f);
    }
    plugin->setParameter(param::divisions, float(round % 7) / 6.0f);
    plugin->setParameter(param::swing, float(round % 5) / 4.0f);
    plugin->setParameter(param::softClip, float(round % 2));
    plugin->transport.tempo = 60.0 + 37.0 * double(round % 7);
    plugin->transport.playing = round % 3 != 0;
    plugin->transport.tempoValid = round % 11 != 0;
    if (round % 20 == 10) plugin->setParameter(param::trigger, choice(TriggerGate, 4));
    if (round % 20 == 0) plugin->setParameter(param::trigger, choice(TriggerFree, 4));
    plugin->sendMidi({{0, uint8_t(round % 2 ? 0x90 : 0x80), 60, 100}});
  }

  std::unique_ptr<vsthost::LoadedPlugin> plugin;
  std::vector<float> inLeft, inRight, outLeft, outRight;
};

TEST_F(Realtime, ProcessReplacingNeitherAllocatesNorFreesAfterTheFirstBlock) {
  // The first block prepares the plug-in.
  processBlock(512, true, false);
  processBlock(512, false, false);
  fz::testing::clear();
  const int32_t sizes[] = {512, 1, 32, 100, 4096, 256, 7};
  for (uint32_t round = 0; round < 200; ++round) {
    changeSomething(round);
    processBlock(sizes[round % 7], round % 13 == 5, true);
  }
  EXPECT_EQ(fz::testing::allocations(), 0);
  EXPECT_EQ(fz::testing::releases(), 0);
}

// Hosts move processing between threads; a block on a thread that never processed before must
// not allocate either, with one output buffer or two.
TEST_F(Realtime, ABlockOnANewAudioThreadDoesNotAllocate) {
  processBlock(512, false, false);
  fz::testing::clear();
  for (const bool singleOutput : {true, false}) {
    std::thread audio([&] { processBlock(512, singleOutput, true); });
    audio.join();
  }
  EXPECT_EQ(fz::testing::allocations(), 0);
  EXPECT_EQ(fz::testing::releases(), 0);
}

// A host that asks for a rate the machine has no memory for: preparing fails without an
// exception reaching the host, blocks pass their input through untouched (and are not prepared
// again on the audio thread), and the next change of rate prepares again.
TEST_F(Realtime, AFailedPrepareLeavesTheInputPassingThrough) {
  processBlock(512, false, false);
  plugin->setParameter(param::volume, 0.1f);
  plugin->dispatch(vst::effMainsChanged, 0, 0);
  fz::testing::refuseFrom(8u << 20);  // a history buffer at 192 kHz is larger than this
  plugin->setSampleRate(192000.0);
  plugin->dispatch(vst::effMainsChanged, 0, 1);
  fz::testing::clear();
  processBlock(512, false, true);
  processBlock(512, false, true);
  fz::testing::refuseFrom(SIZE_MAX);
  EXPECT_EQ(fz::testing::allocations(), 0) << "no new attempt inside processReplacing";
  const std::vector<float> input(inLeft.begin(), inLeft.begin() + 512);
  EXPECT_EQ(std::vector<float>(outLeft.begin(), outLeft.begin() + 512), input) << "passed through";

  plugin->setSampleRate(96000.0);
  processBlock(512, false, false);
  EXPECT_NE(std::vector<float>(outLeft.begin(), outLeft.begin() + 512), input) << "prepared again";
}

TEST_F(Realtime, TheReplacementSeesThePluginsAllocations) {
  // The first block prepares the engine, which sizes its buffers: proof that the plug-in's
  // allocations reach the replacements at all.
  fz::testing::clear();
  processBlock(512, false, true);
  EXPECT_GT(fz::testing::allocations(), 0);
}

}  // namespace
