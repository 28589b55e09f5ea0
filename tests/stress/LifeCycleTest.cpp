// Many instances created and destroyed in one process, as a host does while a user builds a
// session: some closed while their library scan still runs, some after the library worker's
// first passes, some after playing, up to eight alive at once. No thread may be left behind,
// and (under AddressSanitizer, whose leak check runs when the process ends) no memory.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "params/ParameterLayout.h"
#include "tests/stress/ThreadCount.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

constexpr int kInstances = 200;
constexpr size_t kAliveAtOnce = 8;
constexpr int kBanks = 60;

void playOneBlock(vsthost::LoadedPlugin& plugin) {
  plugin.start(22050.0, 256);
  std::vector<float> in(256, 0.25f), left(256), right(256);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {left.data(), right.data()};
  plugin.process(inputs, outputs, 256);
}

TEST(LifeCycle, ManyInstancesComeAndGoWithoutLeavingAThread) {
  fz::testing::TempFolder folder;
  for (int i = 0; i < kBanks; ++i) {
    folder.write(
        "lib/Group" + std::to_string(i % 4) + "/B" + std::to_string(i) + ".skbnk",
        fz::testing::bankText({fz::testing::markedProgram("P", "0.5"), fz::testing::markedProgram("Q", "0.25")}));
  }
  fz::testing::ScopedEnvironment library("FZ_SK_PATH", folder.path("lib").c_str());
  // One instance first, so that threads a sanitizer's runtime starts with the first thread of
  // the process are counted before.
  ASSERT_NE(vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH), nullptr);
  const int threadsBefore = stress::threadCountWhenSteady();
  const auto started = std::chrono::steady_clock::now();

  std::vector<std::unique_ptr<vsthost::LoadedPlugin>> alive;
  int closedWhileScanning = 0;
  for (int i = 0; i < kInstances; ++i) {
    std::string error;
    auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    switch (i % 3) {
      case 0:  // closed at once, most likely while it scans
        closedWhileScanning += plugin->parameterDisplay(param::bank) == "scanning...";
        plugin.reset();
        break;
      case 1: ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin)); break;
      default: playOneBlock(*plugin); break;
    }
    if (plugin) alive.push_back(std::move(plugin));
    if (alive.size() >= kAliveAtOnce) alive.erase(alive.begin(), alive.begin() + 4);
  }
  alive.clear();

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(stress::threadCountSettledAt(threadsBefore), threadsBefore);
  std::printf("life cycle: %d instances created and destroyed in %.2f s (%d closed while scanning)\n", kInstances,
              seconds, closedWhileScanning);
}

}  // namespace
