// Frizzet's LV2 bundle in a host built on liblilv, as Ardour, jalv and mod-host load plug-ins:
// what the bundle declares (the checked-in port list, ranges, scale points, presets), the
// factory presets against the VST 2 edition's programs, state round trips in both orders hosts
// restore in, a restore while another thread runs blocks, the worker run at once as in an
// offline export, and no allocation in run.

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lv2/PerformPorts.h"
#include "lv2/PortLayout.h"
#include "lv2/Uris.h"
#include "params/DeviceParameters.h"
#include "params/FactoryPrograms.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "tests/lv2/FrizzetLv2.h"
#include "tests/lv2/LilvBundle.h"
#include "tests/lv2/TwinRender.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"

using namespace fz;

namespace {

using lilvtest::Bundle;
using lilvtest::getPortValue;
using lilvtest::LilvMade;
using lilvtest::PortAccess;
using lilvtest::restore;
using lilvtest::saveThroughTurtle;
using lilvtest::setPortValue;
using lv2host::Host;
using lv2host::Instance;
using lv2host::parameterTable;
using lv2host::WorkerMode;

constexpr double kRate = lilvtest::kLilvRate;
constexpr uint32_t kBlock = 256;

void runBlocks(Instance& instance, int blocks) {
  for (int b = 0; b < blocks; ++b) instance.run(kBlock);
}

lv2host::StateValues valuesOf(Host& host, Instance& instance) {
  return lv2host::stateValues(instance.save(), host.urids);
}

// --- What the bundle declares ----------------------------------------------------------------------

TEST(LilvBundle, ItsPortsAreTheCheckedInList) {
  Bundle bundle;
  ASSERT_NE(bundle.plugin, nullptr);
  std::ifstream list(FRIZZET_LV2_CHECKED_PORT_LIST);
  ASSERT_TRUE(list.good()) << FRIZZET_LV2_CHECKED_PORT_LIST;
  uint32_t index = 0;
  std::string symbol, kind;
  uint32_t listed = 0;
  while (list >> index >> symbol >> kind) {
    ++listed;
    const LilvPort* port = lilv_plugin_get_port_by_index(bundle.plugin, index);
    ASSERT_NE(port, nullptr) << "port " << index;
    EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(bundle.plugin, port)), symbol) << "port " << index;
    const bool input = lilv_port_is_a(bundle.plugin, port, bundle.node(LILV_URI_INPUT_PORT));
    const char* type = lilv_port_is_a(bundle.plugin, port, bundle.node(LILV_URI_AUDIO_PORT))  ? "audio"
                       : lilv_port_is_a(bundle.plugin, port, bundle.node(LILV_URI_ATOM_PORT)) ? "atom"
                                                                                              : "control";
    EXPECT_EQ(std::string(type) + (input ? "-in" : "-out"), kind) << symbol;
  }
  EXPECT_EQ(listed, lilv_plugin_get_num_ports(bundle.plugin));
}

TEST(LilvBundle, DefaultsLieInRangeAndEnumerationsListEveryValue) {
  Bundle bundle;
  ASSERT_NE(bundle.plugin, nullptr);
  for (uint32_t index = 0; index < lilv_plugin_get_num_ports(bundle.plugin); ++index) {
    const LilvPort* port = lilv_plugin_get_port_by_index(bundle.plugin, index);
    if (!lilv_port_is_a(bundle.plugin, port, bundle.node(LILV_URI_CONTROL_PORT))) continue;
    const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(bundle.plugin, port));
    LilvNode* defaultValue = nullptr;
    LilvNode* minimum = nullptr;
    LilvNode* maximum = nullptr;
    lilv_port_get_range(bundle.plugin, port, &defaultValue, &minimum, &maximum);
    ASSERT_TRUE(defaultValue != nullptr && minimum != nullptr && maximum != nullptr) << symbol;
    const float d = lilv_node_as_float(defaultValue);
    const float low = lilv_node_as_float(minimum);
    const float high = lilv_node_as_float(maximum);
    EXPECT_LT(low, high) << symbol;
    EXPECT_TRUE(d >= low && d <= high) << symbol;
    if (lilv_port_has_property(bundle.plugin, port, bundle.node(LV2_CORE__enumeration))) {
      std::vector<float> points;
      LilvScalePoints* scalePoints = lilv_port_get_scale_points(bundle.plugin, port);
      LILV_FOREACH(scale_points, i, scalePoints) {
        points.push_back(lilv_node_as_float(lilv_scale_point_get_value(lilv_scale_points_get(scalePoints, i))));
      }
      lilv_scale_points_free(scalePoints);
      EXPECT_NE(std::find(points.begin(), points.end(), d), points.end()) << symbol << ": default not a scale point";
      for (float v = low; v <= high; v += 1.0f) {
        EXPECT_NE(std::find(points.begin(), points.end(), v), points.end()) << symbol << ": no scale point " << v;
      }
    }
    lilv_node_free(defaultValue);
    lilv_node_free(minimum);
    lilv_node_free(maximum);
  }
}

TEST(LilvBundle, DefaultAndTheTwelveProgramsAsPresetsNameOnlyPortsTheHostSets) {
  Bundle bundle;
  ASSERT_NE(bundle.plugin, nullptr);
  Host host(true, WorkerMode::None);
  std::vector<std::string> labels;
  for (const LilvNode* preset : bundle.presets) {
    labels.push_back(bundle.label(preset));
    LilvState* state = lilv_state_new_from_world(bundle.world, host.urids.mapFeature(), preset);
    ASSERT_NE(state, nullptr) << labels.back();
    struct Values {
      std::vector<std::string> notSetByHosts;
      int count = 0;
    } values;
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* userData, const void*, uint32_t, uint32_t) {
          auto& seen = *static_cast<Values*>(userData);
          const uint32_t index = lilvtest::fullPortIndex(symbol);
          const bool hostSets = index < static_cast<uint32_t>(kParameterCount) &&
                                !parameterTable().descriptor(static_cast<int32_t>(index)).output &&
                                !parameterTable().descriptor(static_cast<int32_t>(index)).momentary;
          if (!hostSets) seen.notSetByHosts.push_back(symbol);
          ++seen.count;
        },
        &values);
    EXPECT_TRUE(values.notSetByHosts.empty()) << labels.back() << " sets " << values.notSetByHosts.front();
    const int hostSet = kParameterCount - 3 - 15;  // without the status values and the triggers
    EXPECT_EQ(values.count, hostSet) << labels.back();
    lilv_state_free(state);
  }
  std::sort(labels.begin(), labels.end());
  std::vector<std::string> names = {"Default"};
  for (const drel::Program& program : buildFactoryPrograms(parameterTable())) names.push_back(program.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(labels, names);
}

// --- Presets -----------------------------------------------------------------------------------------

// A preset restored by lilv (its state, then its port values) sounds like the VST 2 edition's
// factory program selected with effSetProgram; "Default" like the first.
TEST(LilvPresets, EachPresetSoundsLikeItsFactoryProgram) {
  Bundle bundle;
  ASSERT_NE(bundle.plugin, nullptr);
  const std::vector<drel::Program> programs = buildFactoryPrograms(parameterTable());
  for (const LilvNode* preset : bundle.presets) {
    const std::string name = bundle.label(preset);
    int32_t program = name == "Default" ? 0 : -1;
    for (size_t k = 0; k < programs.size(); ++k) {
      if (programs[k].name == name) program = static_cast<int32_t>(k);
    }
    ASSERT_GE(program, 0) << name;
    lv2host::TwinScene scene;
    scene.sampleRate = kRate;
    scene.frames = 24000;
    scene.hostPlaying = true;
    const lv2host::Renders renders = lv2host::renderTwins(
        scene, [program](vsthost::LoadedPlugin& vst) { vst.setProgram(program); },
        [&](Host& host) {
          LilvMade made = bundle.instantiate(host);
          // As jalv does, with the blocks paused: restored at once.
          LilvState* state = lilv_state_new_from_world(bundle.world, host.urids.mapFeature(), preset);
          restore(state, host, made, true, false);
          lilv_state_free(state);
          return std::move(made.host);
        });
    EXPECT_TRUE(lv2host::hasSound(renders.vst)) << name;
    EXPECT_EQ(lv2host::firstDifference(renders), -1) << name;
  }
}

// --- State --------------------------------------------------------------------------------------------

// A state whose values differ from its ports: ports set, then a random pattern and a random
// scene that change the plug-in's own values.
LilvState* makeSavedState(Bundle& bundle, Host& host, lv2host::StateValues& expected) {
  LilvMade source = bundle.instantiate(host);
  if (!source.host) return nullptr;
  lv2host::setPlain(*source.host, param::volume, 0.35f);
  lv2host::setPlain(*source.host, param::trigger, TriggerHost);
  lv2host::setPlain(*source.host, deviceParameterIndex(DeviceType::Delay, 1), 0.8f);
  runBlocks(*source.host, 2);
  lv2host::setPlain(*source.host, param::randScene, 1.0f);
  runBlocks(*source.host, 2);
  expected = valuesOf(host, *source.host);
  return saveThroughTurtle(bundle, host, source);
}

enum class Order { StateThenPorts, PortsThenState, PortsThenStateInOneBreath };

TEST(LilvState, RoundTripsInBothOrdersHostsRestoreIn) {
  Bundle bundle;
  ASSERT_NE(bundle.plugin, nullptr);
  struct Case {
    const char* name;
    Order order;
    bool threadSafe;
  };
  const Case cases[] = {
      {"lilv and jalv: state, then ports", Order::StateThenPorts, true},
      {"state, then ports, without the worker", Order::StateThenPorts, false},
      {"Ardour's session: ports, a block, then state", Order::PortsThenState, true},
      {"ports, then state before any block", Order::PortsThenStateInOneBreath, true},
  };
  for (const Case& c : cases) {
    Host host(true, WorkerMode::Thread);
    lv2host::StateValues expected;
    LilvState* state = makeSavedState(bundle, host, expected);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(expected.name, "Random Scene");
    LilvMade target = bundle.instantiate(host);
    ASSERT_NE(target.host, nullptr);
    runBlocks(*target.host, 2);
    PortAccess access{target.host.get(), &host};
    switch (c.order) {
      case Order::StateThenPorts: restore(state, host, target, true, c.threadSafe); break;
      case Order::PortsThenState:
        lilv_state_emit_port_values(state, setPortValue, &access);
        runBlocks(*target.host, 2);
        restore(state, host, target, false, c.threadSafe);
        break;
      case Order::PortsThenStateInOneBreath:
        lilv_state_emit_port_values(state, setPortValue, &access);
        restore(state, host, target, false, c.threadSafe);
        break;
    }
    host.worker.waitUntilIdle();
    runBlocks(*target.host, 3);
    const lv2host::StateValues restored = valuesOf(host, *target.host);
    EXPECT_EQ(restored.name, expected.name) << c.name;
    EXPECT_EQ(restored.plain, expected.plain) << c.name;
    // The ports still hold the saved port values, which differ from the values now played.
    EXPECT_FLOAT_EQ(target.host->control(param::volume), 0.35f) << c.name;
    lilv_state_free(state);
  }
}

// A state saved through lilv from either plug-in of the bundle, as a session or preset file keeps
// it, restored by lilv into the other (the state, then the ports of the same symbol): the values
// played, the randomized ones too, come back, and the volume set in the other's units as well.
TEST(LilvState, MovesBetweenTheTwoPlugIns) {
  for (const bool fromPerform : {true, false}) {
    SCOPED_TRACE(fromPerform ? "Frizzet Perform to Frizzet" : "Frizzet to Frizzet Perform");
    Bundle from(fromPerform ? drel::lv2::uri::performPlugin : drel::lv2::uri::plugin);
    Bundle to(fromPerform ? drel::lv2::uri::plugin : drel::lv2::uri::performPlugin);
    ASSERT_NE(from.plugin, nullptr);
    ASSERT_NE(to.plugin, nullptr);
    Host host(true, WorkerMode::Thread);
    LilvMade source = from.instantiate(host);
    ASSERT_NE(source.host, nullptr);
    const auto port = [fromPerform](int32_t parameter) {
      if (!fromPerform) return static_cast<uint32_t>(parameter);
      for (uint32_t k = 0; k < drel::lv2::perform::kPorts.size(); ++k) {
        if (drel::lv2::perform::kPorts[k].fullPort == static_cast<uint32_t>(parameter)) return k;
      }
      return UINT32_MAX;
    };
    source.host->control(port(param::volume)) = fromPerform ? 70.0f : 0.35f;
    source.host->control(port(param::trigger)) = TriggerHost;
    runBlocks(*source.host, 2);
    source.host->control(port(param::randScene)) = 1.0f;
    runBlocks(*source.host, 2);
    const lv2host::StateValues expected = valuesOf(host, *source.host);
    ASSERT_EQ(expected.name, "Random Scene");
    ASSERT_EQ(expected.plain[param::volume], 0.35f);
    LilvState* state = saveThroughTurtle(from, host, source);
    ASSERT_NE(state, nullptr);

    Host other(true, WorkerMode::Thread);
    LilvMade target = to.instantiate(other);
    ASSERT_NE(target.host, nullptr);
    runBlocks(*target.host, 2);
    restore(state, other, target, true, true, to.perform);
    other.worker.waitUntilIdle();
    runBlocks(*target.host, 3);
    const lv2host::StateValues restored = valuesOf(other, *target.host);
    EXPECT_EQ(restored.name, expected.name);
    for (size_t i = 0; i < expected.plain.size(); ++i) {
      if (parameterTable().descriptor(static_cast<int32_t>(i)).output) continue;
      EXPECT_EQ(restored.plain[i], expected.plain[i]) << parameterTable().descriptor(static_cast<int32_t>(i)).id;
    }
    lilv_state_free(state);
  }
}

// Restores while another thread runs blocks (the threads ThreadSanitizer watches): each restore
// is read aside and swapped in between blocks, the last one wins.
TEST(LilvState, RestoresWhileAnotherThreadRunsBlocks) {
  Bundle bundle;
  ASSERT_NE(bundle.plugin, nullptr);
  Host host(true, WorkerMode::Thread);
  lv2host::StateValues first, second;
  LilvState* one = makeSavedState(bundle, host, first);
  LilvState* other = makeSavedState(bundle, host, second);
  ASSERT_TRUE(one != nullptr && other != nullptr);
  ASSERT_NE(first.plain, second.plain) << "two random scenes";
  LilvMade target = bundle.instantiate(host);
  ASSERT_NE(target.host, nullptr);
  // Both states hold the same port values; the host's ports hold them too, as after a session
  // load, so what differs between the states is the plug-in's own values.
  PortAccess ports{target.host.get(), &host};
  lilv_state_emit_port_values(one, setPortValue, &ports);

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    while (!stop.load()) {
      target.host->run(kBlock);
      blocks.fetch_add(1);
    }
  });
  constexpr int kRestores = 40;
  for (int r = 0; r < kRestores; ++r) {
    restore(r % 2 == 0 ? other : one, host, target, false, true);
    if (r % 8 == 0) {
      PortAccess access{target.host.get(), &host};
      LilvState* saved = lilv_state_new_from_instance(bundle.plugin, target.lilv, host.urids.mapFeature(), nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, &access, 0, nullptr);
      lilv_state_free(saved);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const int seen = blocks.load();
  while (blocks.load() < seen + 4) std::this_thread::yield();
  stop = true;
  audio.join();
  host.worker.waitUntilIdle();
  runBlocks(*target.host, 2);
  EXPECT_EQ(valuesOf(host, *target.host).plain, first.plain) << "the last restore wins";
  lilv_state_free(one);
  lilv_state_free(other);
}

// --- The worker at once, as in an offline export ---------------------------------------------------------

// With the work done inside schedule_work and its answer applied after the block, a library load
// asked for in one block plays from the next: an export renders the same every time.
TEST(LilvWorker, AnOfflineExportLoadsTheLibraryProgramAtTheNextBlock) {
  fz::testing::TempFolder folder;
  folder.write("A.skbnk", fz::testing::bankText({fz::testing::markedProgram("Quiet", "0.1")}));
  folder.write("B.skbnk", fz::testing::bankText({fz::testing::markedProgram("Loud", "0.9")}));
  const fz::testing::ScopedEnvironment variable("FZ_SK_PATH", folder.path().c_str());
  Bundle bundle;
  ASSERT_NE(bundle.plugin, nullptr);
  const auto exportOnce = [&bundle] {
    Host host(true, WorkerMode::Immediate);
    LilvMade plugin = bundle.instantiate(host);
    std::vector<float> output;
    std::vector<float> volumes;
    for (int block = 0; block < 12; ++block) {
      if (block == 4) lv2host::setPlain(*plugin.host, param::bank, 1.0f);
      for (uint32_t i = 0; i < kBlock; ++i) plugin.host->input(0)[i] = plugin.host->input(1)[i] = 0.25f;
      plugin.host->run(kBlock);
      output.insert(output.end(), plugin.host->output(0), plugin.host->output(0) + kBlock);
      volumes.push_back(valuesOf(host, *plugin.host).plain[param::volume]);
    }
    EXPECT_FLOAT_EQ(volumes[3], 0.5f);
    EXPECT_FLOAT_EQ(volumes[4], 0.9f) << "the answer comes right after the block that asked";
    return output;
  };
  EXPECT_EQ(exportOnce(), exportOnce());
}

// --- No allocation in run ---------------------------------------------------------------------------------

// Every device playing, every kind of port changing, notes, positions inside blocks, every
// trigger, the bypass fading, a library load and a restore swapped in: run (and the worker's
// answers, applied on the same thread) allocate and free nothing.
TEST(LilvRealtime, RunAllocatesNothing) {
  fz::testing::TempFolder folder;
  folder.write("A.skbnk", fz::testing::bankText({fz::testing::markedProgram("One", "0.4")}));
  folder.write("B.skbnk", fz::testing::bankText({fz::testing::markedProgram("Two", "0.6")}));
  const fz::testing::ScopedEnvironment variable("FZ_SK_PATH", folder.path().c_str());
  Bundle bundle;
  ASSERT_NE(bundle.plugin, nullptr);
  // A host that lets the plug-in ask it to move its ports, as the randomizers and the load do.
  Host host(true, WorkerMode::Thread, lv2host::PortMoves::AfterBlock);
  lv2host::StateValues saved;
  LilvState* state = makeSavedState(bundle, host, saved);
  ASSERT_NE(state, nullptr);
  LilvMade plugin = bundle.instantiate(host);
  Instance& instance = *plugin.host;
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    for (int32_t s = 0; s < kPatternLength; ++s)
      lv2host::setPlain(instance, stepIndex(t, s), s % 3 == 0 ? StepStart : StepHold);
  }
  lv2host::setPlain(instance, param::trigger, TriggerHost);
  instance.run(kBlock);
  host.worker.waitUntilIdle();

  const int32_t triggers[] = {param::randScene, param::randPattern,           param::mutate,
                              param::clear,     diceIndex(DeviceType::Gater), diceIndex(DeviceType::Randomizer)};
  fz::testing::clear();
  double beat = 0.0;
  for (int block = 0; block < 300; ++block) {
    for (uint32_t i = 0; i < kBlock; ++i)
      instance.input(0)[i] = instance.input(1)[i] = std::sin(0.01f * float(block * kBlock + i));
    lv2host::Position position;
    position.beat = beat;
    position.speed = block % 50 < 45 ? 1.0 : 0.0;
    if (block % 7 == 0) instance.sendPosition(0, position);
    if (block % 11 == 0) instance.sendPosition(100, position);
    if (block % 5 == 0) instance.sendMidi(block % kBlock, {0x90, 60, 100});
    if (block % 5 == 2) instance.sendMidi(3, {0x80, 60, 0});
    lv2host::setPlain(instance, param::volume, 0.4f + 0.001f * float(block % 100));
    lv2host::setPlain(instance, param::trigger, static_cast<float>(block / 60 % 4));
    // The triggers rest before the restore, so that the restored Seed stays.
    lv2host::setPlain(instance, triggers[block % 6], block % 12 < 6 && block < 150 ? 1.0f : 0.0f);
    instance.control(drel::lv2::port::enabled) = block % 40 < 30 ? 1.0f : 0.0f;
    if (block == 100) lv2host::setPlain(instance, param::bank, 1.0f);
    if (block == 200) restore(state, host, plugin, false, true);
    {
      const fz::testing::Watching watching;
      instance.run(kBlock);
    }
    if (block == 100 || block == 200) host.worker.waitUntilIdle();
    beat += kBlock / kRate * 2.0;
  }
  EXPECT_EQ(fz::testing::allocations(), 0);
  EXPECT_EQ(fz::testing::releases(), 0);
  EXPECT_GT(host.portRequests.count(), 0u) << "no port was asked to move";
  EXPECT_EQ(valuesOf(host, instance).plain[param::seed], saved.plain[param::seed]) << "the restore was swapped in";
  lilv_state_free(state);
}

}  // namespace
