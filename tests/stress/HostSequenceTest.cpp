// Call sequences that real hosts use, as a table. Each sequence ends with the plug-in playing a
// factory program on a test signal, and what comes out must be what the usual start (open,
// rate, block size, resume) gives, or, where the sequence differs from it in what the plug-in
// must hear, at least finite and audible output.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "params/ParameterLayout.h"
#include "tests/support/OutputChecks.h"
#include "tools/vsthost/VstHost.h"
#include "vst2/Vst2.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

using vsthost::LoadedPlugin;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
constexpr int kBlocks = 24;
constexpr int32_t kProgram = 1;

std::unique_ptr<LoadedPlugin> load() {
  std::string error;
  auto plugin = LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  EXPECT_NE(plugin, nullptr) << error;
  return plugin;
}

// Both channels of what came out, one after the other.
using Output = std::vector<float>;

// Plays the test signal through the plug-in in blocks of blockSize, frames in all, out of place.
Output play(LoadedPlugin& plugin, int32_t blockSize, int32_t frames = kBlocks * kBlock,
            const std::function<void()>& beforeEachBlock = {}, const std::function<void()>& afterEachBlock = {}) {
  std::vector<float> inLeft(static_cast<size_t>(frames)), inRight(static_cast<size_t>(frames)), outLeft, outRight;
  for (int32_t i = 0; i < frames; ++i) {
    inLeft[size_t(i)] = 0.5f * std::sin(0.031f * float(i));
    inRight[size_t(i)] = 0.4f * std::sin(0.017f * float(i) + 1.0f);
  }
  Output out;
  for (int32_t at = 0; at < frames; at += blockSize) {
    const int32_t count = std::min(blockSize, frames - at);
    if (beforeEachBlock) beforeEachBlock();
    std::vector<float> left(inLeft.begin() + at, inLeft.begin() + at + count);
    std::vector<float> right(inRight.begin() + at, inRight.begin() + at + count);
    outLeft.assign(size_t(count), 0.0f);
    outRight.assign(size_t(count), 0.0f);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    plugin.process(inputs, outputs, count);
    if (afterEachBlock) afterEachBlock();
    out.insert(out.end(), outLeft.begin(), outLeft.end());
    out.insert(out.end(), outRight.begin(), outRight.end());
  }
  return out;
}

// The usual start.
std::unique_ptr<LoadedPlugin> usualStart(double rate = kRate, int32_t blockSize = kBlock) {
  auto plugin = load();
  if (plugin) {
    plugin->start(rate, blockSize);
    plugin->setProgram(kProgram);
  }
  return plugin;
}

Output usualOutput() {
  static const Output output = [] {
    auto plugin = usualStart();
    return plugin ? play(*plugin, kBlock) : Output{};
  }();
  return output;
}

// A few blocks played before the part of a sequence that matters.
void warmUp(LoadedPlugin& plugin) { play(plugin, kBlock, 8 * kBlock); }

// A warmed-up instance suspended and resumed the simplest way.
Output warmRestart() {
  auto plugin = usualStart();
  warmUp(*plugin);
  plugin->suspend();
  plugin->resume();
  return play(*plugin, kBlock);
}

// The usual start announcing the block size that is then played.
Output usualStartIn4096() {
  auto plugin = usualStart(kRate, 4096);
  return play(*plugin, 4096);
}

struct Case {
  const char* name;
  // What must come out bit for bit; null where only finite and audible output is asked for.
  Output (*expected)();
  // Runs the sequence and plays; returns what came out.
  std::function<Output()> run;
};

Output usualOutput();

const Case kCases[] = {
    {"RateAndBlockSizeBeforeOpen", usualOutput,
     [] {
       auto plugin = load();
       plugin->setSampleRate(kRate);
       plugin->setBlockSize(kBlock);
       plugin->dispatch(vst::effOpen);
       plugin->resume();
       plugin->setProgram(kProgram);
       return play(*plugin, kBlock);
     }},
    {"NamesCapabilitiesAndProgramsBeforeOpen", usualOutput,
     [] {
       auto plugin = load();
       EXPECT_EQ(plugin->effectName(), "Frizzet");
       EXPECT_EQ(plugin->vendorString(), "MOSSGLADE");
       EXPECT_EQ(plugin->productString(), "Frizzet");
       EXPECT_EQ(plugin->vendorVersion(), 1000);
       EXPECT_EQ(plugin->dispatch(vst::effGetPlugCategory), vst::kPlugCategEffect);
       for (const char* capability : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"}) {
         std::string text = capability;
         EXPECT_EQ(plugin->dispatch(vst::effCanDo, 0, 0, text.data()), 1) << capability;
       }
       EXPECT_EQ(plugin->numPrograms(), 12);
       for (int32_t k = 0; k < plugin->numPrograms(); ++k) EXPECT_FALSE(plugin->programNameIndexed(k).empty()) << k;
       EXPECT_EQ(plugin->getProgram(), 0);
       EXPECT_EQ(plugin->parameterName(param::volume), "Volume");
       EXPECT_FALSE(plugin->parameterDisplay(param::volume).empty());
       plugin->start(kRate, kBlock);
       plugin->setProgram(kProgram);
       return play(*plugin, kBlock);
     }},
    // The order in which a host stops and suspends changes nothing.
    {"SuspendBeforeStopProcess", warmRestart,
     [] {
       auto plugin = usualStart();
       plugin->dispatch(vst::effStartProcess);
       warmUp(*plugin);
       plugin->suspend();
       plugin->dispatch(vst::effStopProcess);
       plugin->resume();
       plugin->dispatch(vst::effStartProcess);
       return play(*plugin, kBlock);
     }},
    {"SuspendAfterStopProcess", warmRestart,
     [] {
       auto plugin = usualStart();
       plugin->dispatch(vst::effStartProcess);
       warmUp(*plugin);
       plugin->dispatch(vst::effStopProcess);
       plugin->suspend();
       plugin->resume();
       plugin->dispatch(vst::effStartProcess);
       return play(*plugin, kBlock);
     }},
    {"RateChangeWhileResumed", nullptr,
     [] {
       auto plugin = usualStart(44100.0);
       warmUp(*plugin);
       plugin->setSampleRate(kRate);
       return play(*plugin, kBlock);
     }},
    // A rate announced again while resumed changes nothing.
    {"SameRateAgainWhileResumed", usualOutput,
     [] {
       auto plugin = usualStart();
       return play(*plugin, kBlock, kBlocks * kBlock, [&] { plugin->setSampleRate(kRate); });
     }},
    // Some hosts announce the block size before every block.
    {"BlockSizeBeforeEveryBlock", usualOutput,
     [] {
       auto plugin = usualStart();
       return play(*plugin, kBlock, kBlocks * kBlock, [&] { plugin->setBlockSize(kBlock); });
     }},
    {"BlockLongerThanAnnounced", usualStartIn4096,
     [] {
       auto plugin = usualStart(kRate, 64);
       return play(*plugin, 4096);
     }},
    // The bank (index 0) and the program (index 1) chunk restore the same state.
    {"ChunkWithIndexZeroAndOne", usualOutput,
     [] {
       auto source = usualStart();
       auto bank = load();
       auto program = load();
       const std::vector<uint8_t> bankChunk = source->getChunk(false);
       const std::vector<uint8_t> programChunk = source->getChunk(true);
       EXPECT_FALSE(bankChunk.empty());
       EXPECT_EQ(bankChunk, programChunk);
       bank->start(kRate, kBlock);
       program->start(kRate, kBlock);
       EXPECT_TRUE(bank->setChunk(bankChunk, false));
       EXPECT_TRUE(program->setChunk(programChunk, true));
       const Output fromBank = play(*bank, kBlock);
       EXPECT_EQ(fromBank, play(*program, kBlock));
       return fromBank;
     }},
    // The chunk stays readable at the address handed out until the host asks again.
    {"ChunkPointerReadAfterSuspendAndResume", usualOutput,
     [] {
       auto plugin = usualStart();
       void* data = nullptr;
       const auto size = static_cast<size_t>(plugin->dispatch(vst::effGetChunk, 0, 0, &data));
       EXPECT_GT(size, 0u);
       const std::vector<uint8_t> copy(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
       plugin->suspend();
       plugin->resume();
       const Output out = play(*plugin, kBlock);
       EXPECT_EQ(std::memcmp(data, copy.data(), size), 0);
       return out;
     }},
    // Without time information the plug-in plays at 120 BPM with the transport stopped, as the
    // usual start's host reports it.
    {"NoTimeInformation", usualOutput,
     [] {
       auto plugin = usualStart();
       plugin->transport.provideTimeInfo = false;
       return play(*plugin, kBlock);
     }},
    {"TempoWithoutItsFlag", usualOutput,
     [] {
       auto plugin = usualStart();
       plugin->transport.tempo = 173.0;
       plugin->transport.tempoValid = false;
       return play(*plugin, kBlock);
     }},
    {"PlayingWithoutAPosition", usualOutput,
     [] {
       auto plugin = usualStart();
       plugin->transport.playing = true;
       plugin->transport.ppqValid = false;
       plugin->transport.ppqPos = 37.25;
       return play(*plugin, kBlock);
     }},
    {"PlayingInHostModeWithOnlyTheTempo", nullptr,
     [] {
       auto plugin = usualStart();
       plugin->setParameter(param::trigger, float(TriggerHost) / 3.0f);
       plugin->transport.playing = true;
       plugin->transport.ppqValid = false;
       return play(*plugin, kBlock);
     }},
    // A host that answers the time request only from inside processReplacing; between blocks
    // the plug-in is asked for its texts and state.
    {"TimeOnlyWhileProcessing", usualOutput,
     [] {
       auto plugin = usualStart();
       plugin->transport.provideTimeInfo = false;
       return play(
           *plugin, kBlock, kBlocks * kBlock, [&] { plugin->transport.provideTimeInfo = true; },
           [&] {
             plugin->transport.provideTimeInfo = false;
             plugin->parameterDisplay(param::step);
             plugin->getChunk();
           });
     }},
};

void PrintTo(const Case& sequence, std::ostream* out) { *out << sequence.name; }

class HostSequence : public ::testing::TestWithParam<Case> {};

TEST_P(HostSequence, PlaysAsExpected) {
  const Case& sequence = GetParam();
  const Output out = sequence.run();
  ASSERT_EQ(out.size(), size_t(2 * kBlocks * kBlock));
  EXPECT_EQ(fz::testing::firstBadSample(out.data(), out.size()), -1);
  float peak = 0.0f;
  for (const float sample : out) peak = std::max(peak, std::fabs(sample));
  EXPECT_GT(peak, 0.01f) << "silence";
  if (sequence.expected == nullptr) return;
  const Output expected = sequence.expected();
  ASSERT_EQ(expected.size(), out.size());
  size_t first = 0;
  while (first < out.size() && std::memcmp(&out[first], &expected[first], sizeof(float)) == 0) ++first;
  EXPECT_EQ(first, out.size()) << "differs from the expected output first at sample " << first << " of " << out.size()
                               << " (each block's two channels one after the other)";
}

INSTANTIATE_TEST_SUITE_P(RealHosts, HostSequence, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

}  // namespace
