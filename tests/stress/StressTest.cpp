// Random host behaviour through the ABI, round after round, each round a new instance with a
// seed of its own (StressSettings.h tells how to repeat a round or run longer).
//
// RandomHostBehaviour: every kind of block size and buffer layout between random host actions;
// every block must come out finite, below the bound, within its buffers and, after the first
// block of a rate, without an allocation on the audio thread.
//
// LayoutsAndRepeatedAnnouncementsChangeNothing: two instances get the same host actions and
// signal; one is processed out of place, the other in the round's layout, or out of place with
// announcements a host may repeat while resumed (block size, the same rate, a rate no plug-in
// can run at). Both must give the very same output, block after block.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "tests/stress/CrashNote.h"
#include "tests/stress/StressHost.h"
#include "tests/support/AllocationCounter.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

using fz::testing::Layout;
using fz::testing::layoutName;
using stress::Counts;
using stress::Findings;
using stress::StressHost;

constexpr std::array<int32_t, 13> kBlockSizes = {0, 1, 2, 31, 32, 33, 64, 100, 512, 4096, 8192, 10000, -1};
constexpr int kBlocksPerRound = 250;

// The layouts whose output an out-of-place reference can predict (without an output there is
// nothing to compare).
constexpr std::array kComparableLayouts = {
    Layout::InPlace,
    Layout::Crossed,
    Layout::LeftOutputIsRightInput,
    Layout::RightOutputIsLeftInput,
    Layout::SameInputTwice,
    Layout::InputsNull,
    Layout::InputArrayNull,
    Layout::SingleOutput,
    Layout::SingleOutputInPlace,
    Layout::RightOutputNull,
    Layout::LeftOutputNull,
};

ParameterTable parameterTable() {
  ParameterTable table;
  buildParameterTable(table);
  return table;
}

void announceRound(uint32_t seed) {
  stress::setCrashNote("stress: died in the round of seed " + std::to_string(seed) + "; reproduce with " +
                       stress::reproduction(seed));
}

void report(const char* name, const stress::Settings& settings, const Counts& counts, double seconds) {
  std::printf("stress (%s): seed %u, %s in %.1f s\n", name, settings.seed, counts.text().c_str(), seconds);
  std::fflush(stdout);
}

// Index of the first frame where two channels differ bit for bit, or -1.
int64_t firstDifference(const float* a, const float* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<int64_t>(i);
  }
  return -1;
}

// Plays rounds until the settings' number or time is used up, each with its own seed and new
// instances; playRound(host, deadline) plays one. Prints the counts; fails with the findings.
template <typename PlayRound>
void runRounds(const char* name, size_t instancesPerRound, PlayRound playRound) {
  const stress::Settings settings = stress::settingsFromEnvironment();
  const ParameterTable table = parameterTable();
  Counts counts;
  Findings findings;
  const stress::Deadline deadline(settings.seconds);
  for (int64_t round = 0; round < settings.rounds && !deadline.passed(); ++round) {
    StressHost host(settings.seed + static_cast<uint32_t>(round), table, counts, findings);
    announceRound(host.seed);
    for (size_t k = 0; k < instancesPerRound; ++k) ASSERT_TRUE(host.addInstance()) << findings.report();
    ++counts.rounds;
    playRound(host, deadline);
  }
  stress::clearCrashNote();
  report(name, settings, counts, deadline.elapsedSeconds());
  EXPECT_TRUE(findings.empty()) << findings.report();
}

TEST(Stress, RandomHostBehaviour) {
  std::vector<float> left, right;
  runRounds("random host behaviour", 1, [&](StressHost& host, const stress::Deadline& deadline) {
    for (int b = 0; b < kBlocksPerRound && !deadline.passed(); ++b) {
      host.betweenBlocks({});
      const Layout layout = host.dice.pick(fz::testing::kAllLayouts);
      const int32_t frames = host.dice.pick(kBlockSizes);
      stress::makeSignal(host.dice, frames, fz::testing::isSingleOutput(layout), left, right);
      host.processBlock(0, layout, frames, left.data(), right.data());
    }
  });
}

TEST(Stress, LayoutsAndRepeatedAnnouncementsChangeNothing) {
  // Nothing the library worker does on its own, whose timing differs between the instances.
  const stress::RoundOptions options{
      .triggers = false, .rareRates = false, .ignoredRates = false, .repeatedAnnouncements = false};
  std::vector<float> left, right, referenceLeft, referenceRight;
  runRounds("layouts and repeated announcements", 2, [&](StressHost& host, const stress::Deadline& deadline) {
    // Each round tests one thing, so that a difference, which may show only blocks after its
    // cause, points at it: one layout, or repeated announcements out of place. Consecutive seeds
    // take turns.
    const size_t subject = host.seed % (kComparableLayouts.size() + 1);
    const bool announcing = subject == kComparableLayouts.size();
    const Layout layout = announcing ? Layout::OutOfPlace : kComparableLayouts[subject];
    const std::string cause = announcing ? "repeated announcements" : std::string("layout ") + layoutName(layout);
    for (int b = 0; b < kBlocksPerRound && !deadline.passed(); ++b) {
      host.betweenBlocks(options);
      const std::string announcements = announcing ? host.repeatAnnouncements(0) : std::string();
      const int32_t frames = host.dice.pick(kBlockSizes);
      // A host with one output feeds one signal to both inputs.
      stress::makeSignal(host.dice, frames, fz::testing::isSingleOutput(layout), left, right);
      referenceLeft = fz::testing::readsSilence(layout) ? std::vector<float>(left.size(), 0.0f) : left;
      referenceRight = fz::testing::readsSilence(layout)    ? referenceLeft
                       : fz::testing::readsOneInput(layout) ? left
                                                            : right;
      host.processBlock(0, layout, frames, left.data(), right.data());
      host.processBlock(1, Layout::OutOfPlace, frames, referenceLeft.data(), referenceRight.data());

      const fz::testing::BlockBuffers& tested = host.instance(0).buffers;
      const fz::testing::BlockBuffers& reference = host.instance(1).buffers;
      const std::array<std::pair<const float*, const float*>, 2> channels = {
          std::pair{tested.leftResult(), reference.leftResult()},
          std::pair{tested.rightResult(), reference.rightResult()}};
      int64_t difference = -1;
      for (const auto& [mine, theirs] : channels) {
        if (mine != nullptr && difference < 0) difference = firstDifference(mine, theirs, tested.frames());
      }
      if (difference >= 0) {
        host.noteFinding("output differs from the out-of-place reference with " + cause,
                         std::to_string(frames) + " frames, first at frame " + std::to_string(difference) +
                             (announcements.empty() ? "" : " after " + announcements));
        return;  // the two instances have parted; a new round starts them afresh
      }
    }
  });
}

// The stress runs' allocation check sees the plug-in's allocations at all: the first block of
// an instance that was never resumed prepares it, which sizes its buffers.
TEST(Stress, TheAllocationCountSeesThePlugin) {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  plugin->dispatch(vst::effOpen);
  plugin->setSampleRate(48000.0);
  plugin->setBlockSize(256);
  std::vector<float> signal(256, 0.1f), out(512);
  float* inputs[] = {signal.data(), signal.data()};
  float* outputs[] = {out.data(), out.data() + 256};
  fz::testing::clear();
  {
    fz::testing::Watching watching;
    plugin->process(inputs, outputs, 256);
  }
  EXPECT_GT(fz::testing::allocations(), 0);
}

}  // namespace
