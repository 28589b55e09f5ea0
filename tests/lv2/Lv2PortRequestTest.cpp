// What a library load or a randomizer changes inside the plug-in reaches a host that lets the
// plug-in ask it to move its input ports: the host's record of the ports alone (a snapshot) then
// holds the values; the requests come inside run and a few at a time, in each plug-in's own ports
// and units; and a host that moves its ports late, never, or refuses leaves the plug-in's values
// as they are.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lv2/Lv2Instance.h"
#include "lv2/PerformPorts.h"
#include "params/ParameterLayout.h"
#include "tests/lv2/FrizzetLv2.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"

using namespace fz;

namespace {

using lv2host::Host;
using lv2host::Instance;
using lv2host::PortMoves;
using lv2host::WorkerMode;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;
// Enough blocks for every port of the full edition to be asked for, a few a block, and then some.
constexpr int kBlocksAfterChange = kParameterCount / drel::lv2::kPortUpdatesPerBlock + 20;

enum class Change { LibraryLoad, RandScene };

struct Plugin {
  drel::lv2::Edition edition;
  std::function<std::unique_ptr<Instance>(Host&)> make;
  // The host's port of a parameter; none where the plug-in has no port for it.
  std::function<std::optional<uint32_t>(int32_t)> portOf;
};

std::optional<uint32_t> fullPortOf(int32_t parameter) { return static_cast<uint32_t>(parameter); }

std::optional<uint32_t> performPortOf(int32_t parameter) {
  for (uint32_t k = 0; k < drel::lv2::perform::kPorts.size(); ++k) {
    if (drel::lv2::perform::kPorts[k].fullPort == static_cast<uint32_t>(parameter)) return k;
  }
  return std::nullopt;
}

const Plugin kFull{drel::lv2::Edition::Full, [](Host& host) { return lv2host::makeFrizzet(host, kRate); }, fullPortOf};
const Plugin kPerform{drel::lv2::Edition::Perform, [](Host& host) { return lv2host::makePerform(host, kRate); },
                      performPortOf};

bool isHostInput(int32_t parameter) {
  const Parameter& descriptor = lv2host::parameterTable().descriptor(parameter);
  return !descriptor.output && !descriptor.momentary;
}

// The plug-in's values of every parameter but the status values and triggers, as its state holds them.
std::vector<float> pluginValues(Instance& instance, Host& host) {
  const std::vector<float> plain = lv2host::stateValues(instance.save(), host.urids).plain;
  std::vector<float> values;
  for (int32_t p = 0; p < kParameterCount && static_cast<size_t>(p) < plain.size(); ++p) {
    values.push_back(isHostInput(p) ? plain[static_cast<size_t>(p)] : 0.0f);
  }
  return values;
}

// A library of two banks, so that Bank at 1 loads the second.
struct Library {
  Library() {
    folder.write("A.skbnk", fz::testing::bankText({fz::testing::markedProgram("First", "0.25")}));
    folder.write("B.skbnk", fz::testing::bankText({fz::testing::markedProgram("Second", "0.75")}));
  }
  fz::testing::TempFolder folder;
  fz::testing::ScopedEnvironment variable{"FZ_SK_PATH", folder.path().c_str()};
};

struct AfterChange {
  std::unique_ptr<Instance> instance;
  std::vector<float> changed;  // the plug-in's values once the change was made
  size_t requestsAtChange = 0;
};

// An instance that scanned the library, then made the change and ran on for `blocks` blocks.
AfterChange changeAndRun(const Plugin& plugin, Host& host, Change change, int blocks) {
  AfterChange after;
  after.instance = plugin.make(host);
  Instance& instance = *after.instance;
  for (int b = 0; b < 3; ++b) instance.run(kBlock);  // the scan; its first selection counts as applied
  after.requestsAtChange = host.portRequests.count();
  const int32_t parameter = change == Change::LibraryLoad ? param::bank : param::randScene;
  instance.control(*plugin.portOf(parameter)) = 1.0f;
  for (int b = 0; b < 2; ++b) instance.run(kBlock);
  after.changed = pluginValues(instance, host);
  for (int b = 2; b < blocks; ++b) instance.run(kBlock);
  return after;
}

const char* nameOf(Change change) { return change == Change::LibraryLoad ? "library load" : "Rand Scene"; }

TEST(Lv2PortRequests, ASnapshotOfThePortsAloneHoldsWhatALoadOrARandomizerMade) {
  const Library library;
  for (const Plugin* plugin : {&kFull, &kPerform}) {
    for (const Change change : {Change::LibraryLoad, Change::RandScene}) {
      for (const PortMoves moves : {PortMoves::AfterBlock, PortMoves::Later}) {
        SCOPED_TRACE(std::string(plugin->edition == drel::lv2::Edition::Full ? "full edition, " : "Perform, ") +
                     nameOf(change) + (moves == PortMoves::Later ? ", ports moved late" : ""));
        Host host(true, WorkerMode::Immediate, moves);
        const AfterChange after = changeAndRun(*plugin, host, change, kBlocksAfterChange);
        Instance& instance = *after.instance;
        const lv2host::PortRequests& requests = host.portRequests;
        ASSERT_GT(requests.count(), after.requestsAtChange) << "no port was asked to move";
        EXPECT_LE(requests.mostInOneBlock(), drel::lv2::kPortUpdatesPerBlock);
        for (size_t k = 0; k < requests.count(); ++k) EXPECT_TRUE(requests.at(k).duringRun) << "request " << k;
        EXPECT_EQ(pluginValues(instance, host), after.changed) << "moving the ports changed the plug-in's values";
        const size_t settled = requests.count();
        for (int b = 0; b < 8; ++b) instance.run(kBlock);
        EXPECT_EQ(requests.count(), settled) << "ports asked for again once they show the values";

        // A host restoring its snapshot: a new instance with no library, given the ports alone.
        Host restoring(true, WorkerMode::None);
        const std::unique_ptr<Instance> snapshot = plugin->make(restoring);
        for (int32_t p = 0; p < kParameterCount; ++p) {
          const std::optional<uint32_t> port = plugin->portOf(p);
          if (port && isHostInput(p)) snapshot->control(*port) = instance.control(*port);
        }
        snapshot->run(kBlock);
        const std::vector<float> restored = pluginValues(*snapshot, restoring);
        for (int32_t p = 0; p < kParameterCount; ++p) {
          if (!plugin->portOf(p) || !isHostInput(p)) continue;
          const float wanted = after.changed[static_cast<size_t>(p)];
          // A port in percent holds a randomized value to the float grid of its unit.
          const float tolerance = plugin->edition == drel::lv2::Edition::Full ? 0.0f : 1e-6f;
          EXPECT_NEAR(restored[static_cast<size_t>(p)], wanted, tolerance)
              << lv2host::parameterTable().descriptor(p).id;
        }
      }
    }
  }
}

TEST(Lv2PortRequests, AHostThatNeverMovesThePortsOrRefusesLeavesThePluginsValues) {
  const Library library;
  for (const Change change : {Change::LibraryLoad, Change::RandScene}) {
    for (const PortMoves moves : {PortMoves::Never, PortMoves::Refused, PortMoves::NotOffered}) {
      SCOPED_TRACE(std::string(nameOf(change)) + ", moves " + std::to_string(static_cast<int>(moves)));
      Host host(true, WorkerMode::Immediate, moves);
      const AfterChange after = changeAndRun(kFull, host, change, kBlocksAfterChange);
      EXPECT_EQ(pluginValues(*after.instance, host), after.changed);
      const size_t settled = host.portRequests.count();
      for (int b = 0; b < 8; ++b) after.instance->run(kBlock);
      EXPECT_EQ(host.portRequests.count(), settled) << "refused ports asked for again and again";
    }
  }
}

TEST(Lv2PortRequests, APortTheHostMovesAfterARequestWins) {
  const Library library;
  for (const PortMoves moves : {PortMoves::Later, PortMoves::Never}) {
    Host host(true, WorkerMode::Immediate, moves);
    const AfterChange after = changeAndRun(kFull, host, Change::LibraryLoad, 4);
    ASSERT_FLOAT_EQ(after.changed[param::volume], 0.75f);
    after.instance->control(param::volume) = 0.125f;  // moved by the user while the request waits
    after.instance->run(kBlock);
    EXPECT_FLOAT_EQ(pluginValues(*after.instance, host)[param::volume], 0.125f);
  }
}

}  // namespace
