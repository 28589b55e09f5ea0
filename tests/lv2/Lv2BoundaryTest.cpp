// Runs more than one thread: its test binary carries the ctest label "threads".
// The LV2 boundary as hosts meet it: the host owns the ports and the plug-in its values (a port
// takes effect when it changes, triggers fire on their rising edge), the library loads through
// the host's worker or not at all, notes and the transport arrive through the atom input and the
// transport runs on between positions, the bypass fades, and hosts that offer no features, leave
// ports unconnected or run empty blocks find a working plug-in.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "lv2/PortLayout.h"
#include "lv2/Uris.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "tests/lv2/FrizzetLv2.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

using lv2host::Host;
using lv2host::Instance;
using lv2host::WorkerMode;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;

std::vector<float> patternOf(const std::vector<float>& plain) {
  return std::vector<float>(plain.begin() + stepIndex(0, 0), plain.end());
}

std::vector<float> savedPattern(Instance& instance, Host& host) {
  return patternOf(lv2host::stateValues(instance.save(), host.urids).plain);
}

void runBlocks(Instance& instance, int blocks, uint32_t frames = kBlock) {
  for (int b = 0; b < blocks; ++b) instance.run(frames);
}

TEST(Lv2Ports, APortTakesEffectWhenItChangesAndLeavesTheValuesOfARandomizerAlone) {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  ASSERT_NE(plugin, nullptr);
  for (int32_t s = 0; s < kPatternLength; ++s) lv2host::setPlain(*plugin, stepIndex(DeviceType::Gater, s), StepHold);
  lv2host::setPlain(*plugin, param::volume, 0.3f);
  plugin->run(kBlock);
  std::vector<float> plain = lv2host::stateValues(plugin->save(), host.urids).plain;
  EXPECT_FLOAT_EQ(plain[param::volume], 0.3f);
  EXPECT_EQ(plain[static_cast<size_t>(stepIndex(DeviceType::Gater, 5))], StepHold);

  lv2host::setPlain(*plugin, param::randPattern, 1.0f);
  plugin->run(kBlock);
  const std::vector<float> randomized = savedPattern(*plugin, host);
  EXPECT_NE(randomized, patternOf(plain)) << "Rand Pattern changed nothing";
  EXPECT_EQ(plugin->stateChangedCount(), 1) << "the host hears of the change";
  runBlocks(*plugin, 4);
  EXPECT_EQ(savedPattern(*plugin, host), randomized) << "the unchanged pattern ports wrote themselves back";
  EXPECT_EQ(plugin->stateChangedCount(), 0);

  // A port the host moves afterwards wins.
  lv2host::setPlain(*plugin, stepIndex(DeviceType::Gater, 5), StepStart);
  plugin->run(kBlock);
  plain = lv2host::stateValues(plugin->save(), host.urids).plain;
  EXPECT_EQ(plain[static_cast<size_t>(stepIndex(DeviceType::Gater, 5))], StepStart);
  EXPECT_EQ(plain[param::randPattern], 0.0f) << "the trigger returns to 0";
}

TEST(Lv2Ports, TriggersFireOnTheirRisingEdgeOnly) {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  ASSERT_NE(plugin, nullptr);
  plugin->run(kBlock);
  const std::vector<float> before = savedPattern(*plugin, host);

  lv2host::setPlain(*plugin, diceIndex(DeviceType::Gater), 1.0f);
  plugin->run(kBlock);
  const std::vector<float> first = savedPattern(*plugin, host);
  EXPECT_NE(first, before);
  // Hosts such as Ardour leave a trigger port at 1; more blocks, or a value still above 0.5,
  // fire nothing.
  runBlocks(*plugin, 3);
  lv2host::setPlain(*plugin, diceIndex(DeviceType::Gater), 0.8f);
  runBlocks(*plugin, 3);
  EXPECT_EQ(savedPattern(*plugin, host), first);

  lv2host::setPlain(*plugin, diceIndex(DeviceType::Gater), 0.0f);
  plugin->run(kBlock);
  EXPECT_EQ(savedPattern(*plugin, host), first) << "the falling edge fires nothing";
  lv2host::setPlain(*plugin, diceIndex(DeviceType::Gater), 1.0f);
  plugin->run(kBlock);
  EXPECT_NE(savedPattern(*plugin, host), first) << "the next rising edge fires again";
}

// Bank and Program load a library program through the host's worker; without one, they load
// nothing (as with lv2apply and lv2bench).
TEST(Lv2Library, LoadsThroughTheHostsWorkerOnly) {
  fz::testing::TempFolder folder;
  folder.write("A.skbnk", fz::testing::bankText({fz::testing::markedProgram("First", "0.25")}));
  folder.write("B.skbnk", fz::testing::bankText({fz::testing::markedProgram("Second", "0.75")}));
  const fz::testing::ScopedEnvironment variable("FZ_SK_PATH", folder.path().c_str());
  struct Case {
    WorkerMode mode;
    bool loads;
  };
  for (const Case c :
       {Case{WorkerMode::None, false}, Case{WorkerMode::Immediate, true}, Case{WorkerMode::Thread, true}}) {
    Host host(true, c.mode);
    auto plugin = lv2host::makeFrizzet(host, kRate);
    ASSERT_NE(plugin, nullptr);
    plugin->run(kBlock);
    host.worker.waitUntilIdle();
    runBlocks(*plugin, 2);  // the first selection after the scan counts as applied
    lv2host::setPlain(*plugin, param::bank, 1.0f);
    plugin->run(kBlock);
    host.worker.waitUntilIdle();
    runBlocks(*plugin, 2);
    const lv2host::StateValues values = lv2host::stateValues(plugin->save(), host.urids);
    const float loaded = plugin->control(param::loaded);
    if (c.loads) {
      EXPECT_FLOAT_EQ(values.plain[param::volume], 0.75f);
      EXPECT_EQ(values.name, "Second");
      EXPECT_GT(loaded, 0.0f) << "Loaded moves on";
    } else {
      EXPECT_FLOAT_EQ(values.plain[param::volume], 0.5f);
      EXPECT_EQ(values.name, "Frizzet");
      EXPECT_EQ(loaded, 0.0f);
    }
  }
}

// Step output values of a Host-mode program rolling at 120 BPM for blocks, with a position at
// every block or only at the first; positions with the beat or with bar and beat in the bar.
std::vector<float> rollingSteps(bool everyBlock, bool withBar) {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  if (!plugin) return {};
  lv2host::setGaterEveryOtherStep(*plugin, TriggerHost);
  std::vector<float> steps;
  double beat = 0.5;
  for (int block = 0; block < 400; ++block) {
    if (everyBlock || block == 0) {
      lv2host::Position position;
      position.beat = beat;
      position.withBeat = !withBar;
      position.withBar = withBar;
      plugin->sendPosition(0, position);
    }
    plugin->run(kBlock);
    beat += kBlock / kRate * 2.0;
    steps.push_back(plugin->control(param::step));
  }
  return steps;
}

TEST(Lv2Transport, ThePositionRunsOnBetweenTheHostsPositions) {
  const std::vector<float> sent = rollingSteps(true, false);
  ASSERT_FALSE(sent.empty());
  EXPECT_GT(sent.back(), sent.front()) << "the steps move";
  EXPECT_EQ(rollingSteps(false, false), sent);
  EXPECT_EQ(rollingSteps(true, true), sent) << "bar and beat in the bar";
  EXPECT_EQ(rollingSteps(false, true), sent);
}

TEST(Lv2Transport, APositionInsideABlockStartsTheTransportThere) {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  ASSERT_NE(plugin, nullptr);
  lv2host::setPlain(*plugin, param::trigger, TriggerHost);
  lv2host::Position stopped;
  stopped.speed = 0.0;
  plugin->sendPosition(0, stopped);
  runBlocks(*plugin, 4);
  EXPECT_EQ(plugin->control(param::active), 0.0f);
  lv2host::Position rolling;
  plugin->sendPosition(0, stopped);
  plugin->sendPosition(200, rolling);
  plugin->run(kBlock);
  EXPECT_EQ(plugin->control(param::active), 1.0f);
}

// Step and Active at the end of each block of a program in a trigger mode, given positions at
// blocks and the tempo port's value (unconnected without one).
struct BlockPosition {
  int block;
  lv2host::Position position;
};
std::vector<std::pair<float, float>> transportSteps(const std::vector<BlockPosition>& positions, int blocks,
                                                    std::optional<float> portTempo, float trigger = TriggerHost) {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  if (!plugin) return {};
  if (portTempo) {
    plugin->control(drel::lv2::port::beatsPerMinute) = *portTempo;
  } else {
    plugin->disconnect(drel::lv2::port::beatsPerMinute);
  }
  lv2host::setGaterEveryOtherStep(*plugin, trigger);
  std::vector<std::pair<float, float>> steps;
  for (int block = 0; block < blocks; ++block) {
    for (const BlockPosition& at : positions) {
      if (at.block == block) plugin->sendPosition(0, at.position);
    }
    plugin->run(kBlock);
    steps.emplace_back(plugin->control(param::step), plugin->control(param::active));
  }
  return steps;
}

// A JACK transport without a timebase master gives frames and speed only: the beat follows from
// the frame, counted from frame 0 at the host's tempo, else the tempo port's, else 120 BPM, so
// Host mode plays as it would with the same beats given, follows a relocation and stops with the
// transport.
TEST(Lv2Transport, FramesAloneGiveTheBeat) {
  struct Case {
    const char* name;
    std::optional<double> tempo;     // the host's in its positions, when it gives one
    std::optional<float> portTempo;  // the tempo port's, when connected
    double inUse;
  };
  const Case cases[] = {{"no tempo", std::nullopt, std::nullopt, 120.0},
                        {"90 BPM", 90.0, 120.0f, 90.0},
                        {"the tempo port at 90 BPM", std::nullopt, 90.0f, 90.0},
                        {"a position's 150 BPM over the tempo port's 90", 150.0, 90.0f, 150.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double beatsPerFrame = c.inUse / 60.0 / kRate;
    const auto at = [&](int block, int64_t frame, double speed, bool framesOnly) {
      lv2host::Position position;
      position.speed = speed;
      position.beatsPerMinute = c.inUse;
      if (framesOnly) {
        position.frame = frame;
        position.withBeat = false;
        position.beatsPerMinute = c.tempo;
        position.beatsPerBar.reset();
        position.beatUnit.reset();
      }
      position.beat = static_cast<double>(frame) * beatsPerFrame;
      return BlockPosition{block, position};
    };
    // Rolling from frame 1000, relocated to 7 s at block 150 and back to 0.5 s at block 300,
    // stopped at block 400.
    const int64_t stopFrame = static_cast<int64_t>(kRate / 2) + 100 * kBlock;
    const auto positions = [&](bool framesOnly) {
      return std::vector<BlockPosition>{
          at(0, 1000, 1.0, framesOnly), at(150, static_cast<int64_t>(7 * kRate), 1.0, framesOnly),
          at(300, static_cast<int64_t>(kRate / 2), 1.0, framesOnly), at(400, stopFrame, 0.0, framesOnly)};
    };
    const auto fromFrames = transportSteps(positions(true), 450, c.portTempo);
    ASSERT_EQ(fromFrames.size(), 450u);
    EXPECT_EQ(fromFrames, transportSteps(positions(false), 450, c.portTempo));
    EXPECT_EQ(fromFrames[10].second, 1.0f) << "Host mode plays";
    EXPECT_NE(fromFrames[140].first, fromFrames[10].first) << "the steps move";
    EXPECT_NE(fromFrames[150].first, fromFrames[149].first) << "the relocation moves the steps";
    EXPECT_EQ(fromFrames[449].second, 0.0f) << "stopped with the transport";
  }
}

// Free mode runs at the tempo port's tempo as it would at a host's tempo in a position, until a
// position gives one: that wins.
TEST(Lv2Transport, TheTempoPortSetsTheTempoUntilAPositionGivesOne) {
  const auto stoppedAt = [](std::optional<double> tempo) {
    lv2host::Position position;
    position.speed = 0.0;
    position.beatsPerMinute = tempo;
    return std::vector<BlockPosition>{{0, position}};
  };
  const int blocks = 300;
  const auto atPort90 = transportSteps({}, blocks, 90.0f, TriggerFree);
  ASSERT_EQ(atPort90.size(), static_cast<size_t>(blocks));
  EXPECT_EQ(atPort90, transportSteps(stoppedAt(90.0), blocks, std::nullopt, TriggerFree));
  EXPECT_NE(atPort90, transportSteps({}, blocks, std::nullopt, TriggerFree)) << "90 BPM is not 120";
  EXPECT_EQ(transportSteps({}, blocks, std::nullopt, TriggerFree), transportSteps({}, blocks, 0.0f, TriggerFree))
      << "a port at 0 gives no tempo";
  EXPECT_EQ(transportSteps(stoppedAt(150.0), blocks, 90.0f, TriggerFree),
            transportSteps(stoppedAt(150.0), blocks, std::nullopt, TriggerFree));
  EXPECT_EQ(transportSteps(stoppedAt(std::nullopt), blocks, 90.0f, TriggerFree), atPort90)
      << "a position without a tempo leaves the port's";
}

TEST(Lv2Midi, NotesFromTheAtomInputStartAndStopTheGate) {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  ASSERT_NE(plugin, nullptr);
  lv2host::setPlain(*plugin, param::trigger, TriggerGate);
  runBlocks(*plugin, 4);
  EXPECT_EQ(plugin->control(param::active), 0.0f);
  plugin->sendMidi(100, {0x92, 64, 90});
  runBlocks(*plugin, 2);
  EXPECT_EQ(plugin->control(param::active), 1.0f);
  plugin->sendMidi(kBlock - 1, {0x82, 64, 0});
  runBlocks(*plugin, 2);
  EXPECT_EQ(plugin->control(param::active), 0.0f);
}

// Events out of time order (as Reaper may send them) are taken as they come: a note-off after a
// note-on ends the gate whatever their frames say, and the reverse starts it; nothing is lost or
// faults, also with a position splitting the block between them.
TEST(Lv2Midi, NotesOutOfTimeOrderAreTakenAsTheyCome) {
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, uint8_t>> notes;  // frame and status, in the order sent
    std::optional<int64_t> positionAt;
    float active;
  };
  const Case cases[] = {
      {"on late, then off early", {{200, 0x92}, {50, 0x82}}, std::nullopt, 0.0f},
      {"off late, then on early", {{200, 0x82}, {50, 0x92}}, std::nullopt, 1.0f},
      {"on beyond the block, then off at 0", {{100000, 0x92}, {0, 0x82}}, std::nullopt, 0.0f},
      {"a position between them", {{220, 0x92}, {10, 0x82}, {30, 0x92}}, int64_t{128}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host host(true, WorkerMode::Immediate);
    auto plugin = lv2host::makeFrizzet(host, kRate);
    ASSERT_NE(plugin, nullptr);
    lv2host::setPlain(*plugin, param::trigger, TriggerGate);
    runBlocks(*plugin, 2);
    plugin->sendInTimeOrder(false);
    for (const auto& [frame, status] : c.notes) plugin->sendMidi(frame, {status, 64, 90});
    if (c.positionAt) plugin->sendPosition(*c.positionAt, lv2host::Position{});
    runBlocks(*plugin, 2);
    EXPECT_EQ(plugin->control(param::active), c.active);
  }
}

// A steady input with the processed output silent (Volume 0): the bypass moves between the two
// in even steps over 10 ms, then passes the input through unchanged.
TEST(Lv2Bypass, FadesBetweenTheProcessedAndTheDrySignal) {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  ASSERT_NE(plugin, nullptr);
  lv2host::setPlain(*plugin, param::volume, 0.0f);
  const float level = 0.5f;
  std::vector<float> out;
  const auto play = [&](int blocks) {
    for (int b = 0; b < blocks; ++b) {
      std::fill_n(plugin->input(0), kBlock, level);
      std::fill_n(plugin->input(1), kBlock, level);
      plugin->run(kBlock);
      out.insert(out.end(), plugin->output(0), plugin->output(0) + kBlock);
    }
  };
  play(4);
  EXPECT_EQ(out.back(), 0.0f);
  plugin->control(drel::lv2::port::enabled) = 0.0f;
  play(4);
  EXPECT_EQ(out.back(), level) << "bypassed, the input passes unchanged";
  plugin->control(drel::lv2::port::enabled) = 1.0f;
  play(4);
  EXPECT_EQ(out.back(), 0.0f);

  const float largestStep = level / static_cast<float>(kRate * 0.01) * 1.001f;
  int rampSamples = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    const float step = std::fabs(out[i] - out[i - 1]);
    EXPECT_LE(step, largestStep) << "a click at sample " << i;
    if (step > 0.0f) ++rampSamples;
  }
  EXPECT_EQ(rampSamples, 2 * static_cast<int>(kRate * 0.01)) << "two fades of 10 ms";
}

// lv2apply offers no features and connects no atom port, lv2bench maps URIDs only; hosts may
// run empty blocks and leave ports unconnected for a while.
TEST(Lv2Hosts, APluginWithoutFeaturesOrConnectionsStillPlays) {
  Host host(false, WorkerMode::None);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  ASSERT_NE(plugin, nullptr);
  plugin->disconnect(drel::lv2::port::control);
  plugin->disconnect(drel::lv2::port::notify);
  plugin->disconnect(drel::lv2::port::enabled);
  for (int32_t s = 0; s < kPatternLength; ++s)
    lv2host::setPlain(*plugin, stepIndex(DeviceType::Retrigger, s), StepHold);
  plugin->run(0);
  EXPECT_EQ(plugin->control(param::step), 1.0f) << "the status ports are written in every block";
  for (uint32_t i = 0; i < kBlock; ++i) plugin->input(0)[i] = plugin->input(1)[i] = std::sin(0.05f * float(i));
  runBlocks(*plugin, 40);
  EXPECT_EQ(plugin->control(param::active), 1.0f) << "Free mode plays without a transport";
  EXPECT_TRUE(plugin->save().empty()) << "without URIDs there is no state";

  plugin->disconnect(drel::lv2::port::outRight);
  plugin->disconnect(drel::lv2::port::inLeft);
  plugin->disconnect(static_cast<uint32_t>(param::volume));
  runBlocks(*plugin, 2);
}

// The state holds the VST 2 edition's chunk byte for byte: the same values make the same bytes,
// and a VST 2 chunk restores into the LV2 edition.
TEST(Lv2State, TheChunkIsTheVst2Chunk) {
  std::string error;
  auto vst = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(vst, nullptr) << error;
  ASSERT_TRUE(vsthost::waitForLibraryWorker(*vst));
  vst->start(kRate, 512);
  ParameterTable table;
  buildParameterTable(table);
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  ASSERT_NE(plugin, nullptr);
  const std::vector<std::pair<int32_t, float>> settings = {{param::trigger, TriggerHost},
                                                           {param::volume, 0.7f},
                                                           {deviceParameterIndex(DeviceType::Delay, 2), 0.3f},
                                                           {stepIndex(DeviceType::Lofi, 3), StepStart},
                                                           {param::seed, 4321.0f}};
  for (const auto& [index, plain] : settings) {
    vst->setParameter(index, table.descriptor(index).toNormalized(plain));
    lv2host::setPlain(*plugin, index, plain);
  }
  plugin->run(kBlock);
  const LV2_URID chunkKey = host.urids.map(drel::lv2::uri::chunk);
  const std::vector<uint8_t> vstChunk = vst->getChunk();
  EXPECT_EQ(plugin->save()[chunkKey].bytes, vstChunk);

  lv2host::SavedState fromVst;
  fromVst[chunkKey] = {host.urids.map(LV2_ATOM__Chunk), 0, vstChunk};
  Host other(true, WorkerMode::Immediate);
  auto restored = lv2host::makeFrizzet(other, kRate);
  ASSERT_NE(restored, nullptr);
  restored->restore(fromVst, true);
  restored->run(kBlock);
  EXPECT_EQ(restored->save()[other.urids.map(drel::lv2::uri::chunk)].bytes, vstChunk);
}

}  // namespace
