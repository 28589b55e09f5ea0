// Runs more than one thread: its test binary carries the ctest label "threads".
// The library worker through the built plug-in: the summary line, the library texts, programs
// loaded when Bank or Program change (and not after a chunk restore), the triggers, the Step and
// Active mirror, and a plug-in file that finds the library next to itself.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "params/ParameterLayout.h"
#include "tests/support/CapturedStderr.h"
#include "tests/support/Eventually.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

using fz::testing::bankText;
using fz::testing::markedProgram;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(20);
constexpr float kLoadedStep = 0.0137f;

bool eventually(const std::function<bool()>& done) { return fz::testing::eventually(done, kTimeout); }

// The Bank value that selects position i of n banks.
float bankValue(int i, int n) { return n > 1 ? float(i) / float(n - 1) : 0.0f; }

// Two banks: "Drums / Kit" (three programs) and "Pads" (one single-program file).
void writeLibrary(const fz::testing::TempFolder& folder, const std::string& root) {
  folder.write(root + "/Drums/Kit.skbnk",
               bankText({markedProgram("Tight", "0.11"), markedProgram("Loose", "0.22"), markedProgram("", "0.33")}));
  folder.write(root + "/Pads.skprg", markedProgram("Warm", "0.44"));
}

class LibraryWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    writeLibrary(folder, "lib");
    CapturedStderr capture(folder.path("stderr.txt"));
    {
      fz::testing::ScopedEnvironment library("FZ_SK_PATH", folder.path("lib").c_str());
      std::string error;
      plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
      ASSERT_NE(plugin, nullptr) << error;
      ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
    }
    ASSERT_TRUE(eventually([&] { return capture.text().find("Skitter library") != std::string::npos; }));
    summary = capture.text();
  }

  // Sets Bank and Program and waits until Loaded has advanced by one load.
  ::testing::AssertionResult select(float bank, float program) {
    const float before = plugin->getParameter(param::loaded);
    plugin->setParameter(param::bank, bank);
    plugin->setParameter(param::program, (program - 1.0f) / 15.0f);
    const auto started = Clock::now();
    if (!eventually([&] { return plugin->getParameter(param::loaded) != before; })) {
      return ::testing::AssertionFailure() << "nothing loaded for bank " << bank << ", program " << program;
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    const float advanced = plugin->getParameter(param::loaded) - before;
    if (std::fabs(advanced - kLoadedStep) > 1e-5f)
      return ::testing::AssertionFailure() << "Loaded moved by " << advanced;
    return ::testing::AssertionSuccess();
  }

  using CapturedStderr = fz::testing::CapturedStderr;
  fz::testing::TempFolder folder;
  std::unique_ptr<vsthost::LoadedPlugin> plugin;
  std::string summary;
  std::vector<double> latencies;
};

TEST_F(LibraryWorker, SummaryLineAndLibraryTexts) {
  EXPECT_NE(summary.find("[plugin] Frizzet: Skitter library " + folder.path("lib") + " (2 banks, 4 programs)\n"),
            std::string::npos)
      << summary;
  plugin->setParameter(param::bank, 0.0f);
  EXPECT_EQ(plugin->parameterDisplay(param::bank), "Drums / Kit");
  plugin->setParameter(param::program, 1.0f / 15.0f);
  EXPECT_EQ(plugin->parameterDisplay(param::program), "2  Loose");
  plugin->setParameter(param::program, 2.0f / 15.0f);
  EXPECT_EQ(plugin->parameterDisplay(param::program), "3  ") << "a program without a name";
  plugin->setParameter(param::program, 5.0f / 15.0f);
  EXPECT_EQ(plugin->parameterDisplay(param::program), "6");
  plugin->setParameter(param::bank, 1.0f);
  EXPECT_EQ(plugin->parameterDisplay(param::bank), "Pads");
}

TEST_F(LibraryWorker, ChangingBankOrProgramLoadsAProgram) {
  plugin->setParameter(param::swing, 0.5f);
  plugin->setParameter(muteIndex(DeviceType::Delay), 1.0f);
  ASSERT_TRUE(select(bankValue(0, 2), 2));
  EXPECT_EQ(plugin->parameterDisplay(param::loaded), "Loose");
  EXPECT_NEAR(plugin->getParameter(param::volume), 0.22f, 1e-6f);
  EXPECT_EQ(plugin->getParameter(param::swing), 0.0f) << "Swing returns to its default";
  EXPECT_EQ(plugin->getParameter(muteIndex(DeviceType::Delay)), 1.0f) << "the Mutes keep their values";

  ASSERT_TRUE(select(bankValue(0, 2), 5));
  EXPECT_EQ(plugin->parameterDisplay(param::loaded), "Drums / Kit") << "the third program has no name";
  ASSERT_TRUE(select(bankValue(1, 2), 5));
  EXPECT_EQ(plugin->parameterDisplay(param::loaded), "Warm");
  EXPECT_NEAR(plugin->getParameter(param::volume), 0.44f, 1e-6f);

  // A factory program sets Bank 0 and Program 1, which the worker then loads from the library.
  plugin->setProgram(3);
  ASSERT_TRUE(eventually([&] { return plugin->parameterDisplay(param::loaded) == "Tight"; }));
  EXPECT_NEAR(plugin->getParameter(param::volume), 0.11f, 1e-6f);

  double slowest = 0.0;
  for (double latency : latencies) slowest = std::max(slowest, latency);
  std::printf("load latency over %zu loads: slowest %.1f ms\n", latencies.size(), slowest);
}

TEST_F(LibraryWorker, ARestoredChunkLoadsNothing) {
  ASSERT_TRUE(select(bankValue(1, 2), 1));
  plugin->setParameter(param::volume, 0.9f);
  const std::vector<uint8_t> chunk = plugin->getChunk();
  ASSERT_TRUE(select(bankValue(0, 2), 1));

  ASSERT_TRUE(plugin->setChunk(chunk));
  const float loaded = plugin->getParameter(param::loaded);  // restored with the chunk
  ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin)) << "two passes after the restore";
  EXPECT_EQ(plugin->getParameter(param::loaded), loaded);
  EXPECT_EQ(plugin->getParameter(param::volume), 0.9f);
  EXPECT_EQ(plugin->parameterDisplay(param::loaded), "Warm");
}

// How a host reopens a session: it selects the saved program, which sets Bank and Program, and
// restores the chunk right after. A library load that the selection starts must never land over
// the restored values, however the worker's pass falls between the two.
TEST(LibraryRestore, ASessionRestoreWinsOverTheLoadItsProgramSelectionStarts) {
  fz::testing::TempFolder folder;
  // Slow loads (every search for a program element stumbles over near matches), so a pass that
  // reads the selection before the restore finishes its load after it.
  std::string padding;
  while (padding.size() < (1u << 20)) padding += "<Progra";
  folder.write("lib/A.skbnk", bankText({markedProgram("Alpha One", "0.3")}) + padding);
  folder.write("lib/B.skbnk", bankText({markedProgram("Bravo One", "0.6")}) + padding);
  fz::testing::ScopedEnvironment library("FZ_SK_PATH", folder.path("lib").c_str());
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  plugin->setParameter(param::bank, 1.0f);
  ASSERT_TRUE(eventually([&] { return plugin->parameterDisplay(param::loaded) == "Bravo One"; }));
  plugin->setParameter(param::pan, 0.2f);
  const std::vector<uint8_t> session = plugin->getChunk();

  int overwritten = 0;
  for (int round = 0; round < 6; ++round) {
    plugin->setProgram(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));  // a pass begins a load meanwhile
    ASSERT_TRUE(plugin->setChunk(session));
    ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
    if (plugin->getParameter(param::pan) != 0.2f || plugin->parameterDisplay(param::loaded) != "Bravo One")
      ++overwritten;
  }
  EXPECT_EQ(overwritten, 0) << "restores overwritten by a library load";
}

TEST_F(LibraryWorker, EveryTriggerFiresOnceAndReturnsToZero) {
  std::vector<int32_t> triggers = {param::randScene, param::randPattern, param::mutate, param::clear};
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) triggers.push_back(diceIndex(t));
  for (int32_t trigger : triggers) {
    plugin->setParameter(trigger, 1.0f);
    EXPECT_TRUE(eventually([&] { return plugin->getParameter(trigger) == 0.0f; })) << "trigger " << trigger;
  }
  EXPECT_EQ(plugin->parameterDisplay(param::loaded), "Random Scene");

  plugin->setParameter(param::clear, 1.0f);
  ASSERT_TRUE(eventually([&] { return plugin->getParameter(param::clear) == 0.0f; }));
  for (int32_t i = stepIndex(0, 0); i < kParameterCount; ++i) ASSERT_EQ(plugin->getParameter(i), 0.0f) << i;
  plugin->setParameter(diceIndex(DeviceType::Gater), 1.0f);
  ASSERT_TRUE(eventually([&] { return plugin->getParameter(diceIndex(DeviceType::Gater)) == 0.0f; }));
  int32_t notes = 0;
  for (int32_t s = 0; s < kPatternLength; ++s) notes += plugin->getParameter(stepIndex(DeviceType::Gater, s)) != 0.0f;
  EXPECT_GT(notes, 0);
}

// Processes blocks until the Step text reads the given step (1-based) or the time runs out.
class StepMirror : public LibraryWorker {
 protected:
  void processBlocks(int count) {
    std::vector<float> in(kBlock, 0.1f), left(kBlock), right(kBlock);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {left.data(), right.data()};
    for (int i = 0; i < count; ++i) plugin->process(inputs, outputs, kBlock);
  }
  bool stepReads(const std::string& text) {
    return eventually([&] { return plugin->parameterDisplay(param::step) == text; });
  }
  bool activeIs(float value) {
    return eventually([&] { return plugin->getParameter(param::active) == value; });
  }
  static constexpr int32_t kBlock = 512;
};

TEST_F(StepMirror, StepFollowsTheSequencerAndItsRestarts) {
  plugin->start(48000.0, kBlock);
  EXPECT_EQ(plugin->parameterDisplay(param::step), "1");
  EXPECT_TRUE(activeIs(0.0f));

  // Free mode at 120 BPM with four steps per beat: a step lasts 6000 samples.
  plugin->setParameter(param::trigger, 1.0f);
  processBlocks(1);
  EXPECT_TRUE(stepReads("1"));
  EXPECT_TRUE(activeIs(1.0f));
  processBlocks(60);  // 30720 samples: step 6
  EXPECT_TRUE(stepReads("6"));

  const std::vector<uint8_t> chunk = plugin->getChunk();
  ASSERT_TRUE(plugin->setChunk(chunk));
  processBlocks(1);
  EXPECT_TRUE(stepReads("1")) << "a chunk restore restarts the sequencer";
  processBlocks(60);
  EXPECT_TRUE(stepReads("6"));
  plugin->resume();
  processBlocks(1);
  EXPECT_TRUE(stepReads("1")) << "so does a resume";
  processBlocks(60);
  EXPECT_TRUE(stepReads("6"));
  plugin->setProgram(0);  // factory programs run in Free mode
  processBlocks(1);
  EXPECT_TRUE(stepReads("1")) << "and a program change";

  // Host mode with the transport stopped: nothing plays.
  plugin->setParameter(param::trigger, 0.0f);
  plugin->setParameter(param::beats, 3.0f / 7.0f);      // 4
  plugin->setParameter(param::divisions, 2.0f / 6.0f);  // 4
  processBlocks(1);
  EXPECT_TRUE(activeIs(0.0f));
  EXPECT_TRUE(stepReads("1"));
  plugin->transport.playing = true;
  plugin->transport.ppqPos = 2.5;  // beat 2.5: step 11
  processBlocks(1);
  EXPECT_TRUE(stepReads("11"));
  EXPECT_TRUE(activeIs(1.0f));
}

// A plug-in file whose own location leads to the library: the copy lies in host/VST (so its
// folder is host), the library in host/Content/Skitter_Presets, and FZ_SK_PATH names a file,
// which is passed over. The file is deleted once loaded, as when a plug-in is updated while a
// host runs it.
TEST(LibraryLocation, FoundNextToThePluginFile) {
  fz::testing::TempFolder folder;
  writeLibrary(folder, "host/Content/Skitter_Presets");
  const std::string copy = folder.makeFolder("host/VST") + "/Frizzet.so";
  std::filesystem::copy_file(FRIZZET_PLUGIN_PATH, copy);
  const std::string notAFolder = folder.write("file.txt", "x");

  fz::testing::ScopedEnvironment noFolder("DREL_PLUGIN_FOLDER", nullptr);
  fz::testing::ScopedEnvironment library("FZ_SK_PATH", notAFolder.c_str());
  void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  ASSERT_EQ(unlink(copy.c_str()), 0);
  {
    fz::testing::CapturedStderr capture(folder.path("stderr.txt"));
    std::string error;
    auto plugin = vsthost::LoadedPlugin::load(copy, &error);  // the loaded copy, found by its name
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
    EXPECT_TRUE(eventually([&] {
      return capture.text().find("Skitter library " + folder.path("host/Content/Skitter_Presets") + " (2 banks") !=
             std::string::npos;
    })) << capture.text();
    plugin->setParameter(param::bank, 1.0f);
    EXPECT_EQ(plugin->parameterDisplay(param::bank), "Pads");
  }
  dlclose(handle);
}

// The host reads the library texts while the worker still scans: first the waiting texts, then
// the names, never anything in between (run under ThreadSanitizer, this shows the sharing is
// free of data races).
TEST(LibraryLifeCycle, TextsAreReadWhileTheLibraryIsScanned) {
  fz::testing::TempFolder folder;
  for (int i = 0; i < 300; ++i) {
    folder.write("lib/B" + std::to_string(1000 + i) + ".skbnk", bankText({markedProgram("P", "0.5")}));
  }
  fz::testing::ScopedEnvironment library("FZ_SK_PATH", folder.path("lib").c_str());
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  int waiting = 0;
  for (;;) {
    const std::string bank = plugin->parameterDisplay(param::bank);
    const std::string program = plugin->parameterDisplay(param::program);
    if (bank != "scanning...") {
      EXPECT_EQ(bank, "B1000");
      EXPECT_EQ(program, "1  P");
      break;
    }
    ++waiting;
  }
  std::printf("texts read %d times during the scan\n", waiting);
}

TEST(LibraryLifeCycle, ManyInstancesOpenAndCloseWhileScanning) {
  fz::testing::TempFolder folder;
  for (int i = 0; i < 200; ++i) {
    folder.write("lib/B" + std::to_string(i) + ".skbnk", bankText({markedProgram("P", "0.5")}));
  }
  fz::testing::ScopedEnvironment library("FZ_SK_PATH", folder.path("lib").c_str());
  const auto started = Clock::now();
  for (int i = 0; i < 50; ++i) {
    std::string error;
    auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    if (i % 2 == 0) {
      EXPECT_TRUE(vsthost::waitForLibraryWorker(*plugin));
    }
    // The odd ones close while their scan may still run.
  }
  std::printf("50 instances opened and closed in %.0f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - started).count());
}

}  // namespace
