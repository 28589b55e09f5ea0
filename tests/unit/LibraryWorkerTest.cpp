// Runs more than one thread: its test binary carries the ctest label "threads".
// The library worker's passes, driven one at a time over a library made by the test: when the
// selection loads, what a load writes and keeps, the triggers, and the Step and Active mirror.
// Then the thread itself: its summary line, its stop, and a stop that ends a scan and a read.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "library/BankFile.h"
#include "library/LibraryScan.h"
#include "library/LibraryWorker.h"
#include "library/WorkerPass.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"

using namespace fz;

namespace {

using fz::testing::bankText;
using fz::testing::markedProgram;

class WorkerPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    buildParameterTable(table);
    // "A Three" holds three programs (the second without a name), "B Two" two.
    folder.write("A Three.skbnk",
                 bankText({markedProgram("P1", "0.1"), markedProgram("", "0.2"), markedProgram("P3", "0.3")}));
    folder.write("B Two.skbnk", bankText({markedProgram("Q1", "0.6"), markedProgram("Q2", "0.7")}));
    fz::testing::ScopedEnvironment variable("FZ_SK_PATH", folder.path().c_str());
    scanLibrary(library);
    ASSERT_EQ(library.banks.size(), 2u);
  }

  void set(int32_t index, float plain) { table.setPlain(index, plain); }
  float plain(int32_t index) const { return table.plain(index); }
  std::string name() { return currentName.load(); }
  // Runs the first two passes, which take the selection as applied.
  void settle() {
    pass.run();
    pass.run();
    writes.clear();
  }

  fz::testing::TempFolder folder;
  ParameterTable table;
  PresetLibrary library;
  std::map<int32_t, int> writes;
  std::atomic<int32_t> engineStep{-1};
  SharedName currentName{"Frizzet"};
  std::atomic<bool> skipReload{true};
  std::mutex stateWriteMutex;
  std::atomic<uint32_t> stateGeneration{0};
  WorkerLinks links{ParameterValues(table, [this](int32_t index, float) { ++writes[index]; }),
                    engineStep,
                    currentName,
                    skipReload,
                    stateWriteMutex,
                    stateGeneration,
                    {}};
  WorkerPass pass{links, library, 12345};
};

TEST_F(WorkerPasses, TheFirstTwoPassesTakeTheSelectionAsApplied) {
  set(param::program, 3);
  pass.run();
  set(param::program, 2);  // seen by the second pass, which still takes it as applied
  pass.run();
  pass.run();
  EXPECT_EQ(plain(param::loaded), 0.0f);
  EXPECT_EQ(name(), "Frizzet");
  EXPECT_EQ(writes.count(param::volume), 0u);
}

TEST_F(WorkerPasses, ProgramNumbersSelectWithinTheBank) {
  settle();
  struct Case {
    float bank;
    float program;
    const char* name;
    float volume;
    float loaded;
  };
  const Case cases[] = {
      {0.0f, 5, "P3", 0.3f, 0.0137f},       // beyond the count: the last program
      {0.0f, 6, "P3", 0.3f, 0.0274f},       // the number changed: loads again
      {0.0f, 1, "P1", 0.1f, 0.0411f},       //
      {0.0f, 2, "A Three", 0.2f, 0.0548f},  // no name: the bank's name
      {0.4f, 2, "A Three", 0.2f, 0.0548f},  // the same bank: nothing loads
      {1.0f, 2, "Q2", 0.7f, 0.0685f},       //
  };
  for (const Case& c : cases) {
    set(param::bank, c.bank);
    set(param::program, c.program);
    pass.run();
    EXPECT_EQ(name(), c.name) << c.bank << " " << c.program;
    EXPECT_FLOAT_EQ(plain(param::volume), c.volume) << c.bank << " " << c.program;
    EXPECT_NEAR(plain(param::loaded), c.loaded, 1e-6f) << c.bank << " " << c.program;
  }
  table.setNormalized(param::program, 0.0f);
  set(param::bank, 0.0f);
  pass.run();
  EXPECT_EQ(name(), "P1");
}

TEST_F(WorkerPasses, ALoadWritesEverythingButSelectionTriggersStatusMutesAndDice) {
  settle();
  set(param::swing, 0.4f);
  set(muteIndex(DeviceType::Lofi), 1);
  set(diceIndex(DeviceType::Lofi), 0.3f);  // below the trigger level: kept, not served
  set(deviceBlockIndex(DeviceType::Gater, block::mix), 0.1f);
  set(stepIndex(DeviceType::Delay, 7), StepStart);
  set(param::program, 3);
  pass.run();
  EXPECT_EQ(plain(param::swing), 0.0f) << "no program carries Swing: back to its default";
  EXPECT_EQ(plain(muteIndex(DeviceType::Lofi)), 1.0f);
  EXPECT_EQ(table.normalized(diceIndex(DeviceType::Lofi)), 0.0f) << "a toggle stores 0.3 as Off";
  EXPECT_EQ(plain(deviceBlockIndex(DeviceType::Gater, block::mix)), 1.0f)
      << "the default, since the file does not set it";
  EXPECT_EQ(plain(stepIndex(DeviceType::Delay, 7)), 0.0f);
  EXPECT_EQ(plain(stepIndex(DeviceType::Modulator, 0)), StepHold);
  EXPECT_EQ(plain(stepIndex(DeviceType::Modulator, 1)), StepHold);
  EXPECT_FLOAT_EQ(plain(deviceBlockIndex(DeviceType::Modulator, block::weight)), 0.3f);
  EXPECT_EQ(plain(param::program), 3.0f);
  for (int32_t k : {param::bank, param::program, param::randScene, param::step, param::active, muteIndex(0),
                    diceIndex(kDeviceTypeCount - 1)}) {
    EXPECT_EQ(writes.count(k), 0u) << k;
  }
  EXPECT_EQ(writes[param::swing], 1);
  EXPECT_EQ(writes[stepIndex(DeviceType::Shuffler, 63)], 1);
  EXPECT_EQ(writes[param::loaded], 1);
}

TEST_F(WorkerPasses, ARestoredSelectionLoadsNothing) {
  settle();
  set(param::program, 3);
  skipReload = true;  // what a chunk restore does
  pass.run();
  EXPECT_FALSE(skipReload);
  EXPECT_EQ(plain(param::loaded), 0.0f);
  set(param::program, 1);
  pass.run();
  EXPECT_EQ(name(), "P1");
}

TEST_F(WorkerPasses, AFailedLoadAppliesNothingAndIsNotRetried) {
  settle();
  std::filesystem::rename(folder.path("A Three.skbnk"), folder.path("moved"));
  set(param::program, 3);
  pass.run();
  EXPECT_EQ(name(), "Frizzet");
  EXPECT_EQ(plain(param::loaded), 0.0f);
  std::filesystem::rename(folder.path("moved"), folder.path("A Three.skbnk"));
  pass.run();
  EXPECT_EQ(name(), "Frizzet") << "the selection counts as applied";
  set(param::program, 2);
  pass.run();
  EXPECT_EQ(name(), "A Three");
}

TEST_F(WorkerPasses, LoadedWrapsAfterSeventyThreeLoads) {
  settle();
  for (int i = 0; i < 73; ++i) {
    set(param::program, float(2 - i % 2));
    pass.run();
  }
  EXPECT_NEAR(plain(param::loaded), 73 * 0.0137f - 1.0f, 1e-5f);
}

TEST_F(WorkerPasses, TriggersFireOnceInOrderAndReturnToZero) {
  set(param::randScene, 1);
  set(param::mutate, 1);
  const float seedBefore = plain(param::seed);
  pass.run();  // triggers are served in the first pass too
  EXPECT_EQ(plain(param::randScene), 0.0f);
  EXPECT_EQ(plain(param::mutate), 0.0f);
  EXPECT_EQ(name(), "Random Scene");
  EXPECT_NE(plain(param::seed), seedBefore);
  EXPECT_EQ(writes[param::randScene], 1);
  EXPECT_EQ(writes[param::mutate], 1);

  set(param::clear, 1);
  set(diceIndex(DeviceType::Gater), 1);
  pass.run();
  EXPECT_EQ(plain(param::clear), 0.0f);
  EXPECT_EQ(plain(diceIndex(DeviceType::Gater)), 0.0f);
  bool gaterHasNotes = false;
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    for (int32_t s = 0; s < kPatternLength; ++s) {
      if (t == DeviceType::Gater) {
        gaterHasNotes = gaterHasNotes || plain(stepIndex(t, s)) != 0.0f;
      } else {
        ASSERT_EQ(plain(stepIndex(t, s)), 0.0f) << "cleared before the Dice ran";
      }
    }
  }
  EXPECT_TRUE(gaterHasNotes);

  writes.clear();
  set(param::randPattern, 1);
  pass.run();
  EXPECT_EQ(plain(param::randPattern), 0.0f);
  pass.run();
  EXPECT_EQ(writes[param::randPattern], 1) << "a trigger at 0 is left alone";
}

TEST_F(WorkerPasses, StepAndActiveMirrorTheEngine) {
  set(param::step, 0.5f);
  pass.run();
  EXPECT_EQ(plain(param::step), 0.0f) << "before playback";
  EXPECT_EQ(plain(param::active), 0.0f);
  EXPECT_EQ(writes[param::step], 1);
  pass.run();
  EXPECT_EQ(writes[param::step], 1) << "the same step is written once";

  engineStep = 63;
  pass.run();
  EXPECT_EQ(plain(param::step), 1.0f);
  EXPECT_EQ(plain(param::active), 1.0f);
  engineStep = 31;
  pass.run();
  EXPECT_FLOAT_EQ(plain(param::step), 31.0f / 63.0f);

  // Active always tells the truth: a value written from outside is put right by the next pass.
  set(param::active, 0.5f);
  pass.run();
  EXPECT_EQ(plain(param::active), 1.0f);
  EXPECT_EQ(writes[param::active], 2);
  engineStep = -1;
  pass.run();
  EXPECT_EQ(plain(param::step), 0.0f);
  EXPECT_EQ(plain(param::active), 0.0f);
}

// What a plug-in lends its worker, for the thread tests.
struct PluginSide {
  PluginSide() { buildParameterTable(table); }
  WorkerLinks links(std::function<void(const std::string&)> report = {}) {
    return {ParameterValues(table), engineStep,      currentName,      skipReload,
            stateWriteMutex,        stateGeneration, std::move(report)};
  }
  ParameterTable table;
  std::atomic<int32_t> engineStep{-1};
  SharedName currentName{""};
  std::atomic<bool> skipReload{true};
  std::mutex stateWriteMutex;
  std::atomic<uint32_t> stateGeneration{0};
};

TEST(LibraryWorkerThread, ReportsTheScanAndStops) {
  fz::testing::TempFolder folder;
  folder.write("Bank.skbnk", bankText({markedProgram("One", "0.5"), markedProgram("Two", "0.5")}));
  PluginSide plugin;
  std::mutex reportMutex;
  std::string report;
  const auto reported = [&] {
    std::lock_guard<std::mutex> lock(reportMutex);
    return report;
  };
  LibraryWorker worker;
  {
    fz::testing::ScopedEnvironment variable("FZ_SK_PATH", folder.path().c_str());
    worker.start(plugin.links([&](const std::string& line) {
      std::lock_guard<std::mutex> lock(reportMutex);
      report = line;
    }));
    // The scan reads the environment: wait for its line (a stop would end it early).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reported().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  worker.stop();
  ASSERT_NE(worker.scannedLibrary(), nullptr);
  EXPECT_EQ(worker.scannedLibrary()->banks.size(), 1u);
  EXPECT_EQ(reported(), "Frizzet: Skitter library " + folder.path() + " (1 banks, 2 programs)");
  worker.stop();

  PresetLibrary none;
  EXPECT_EQ(librarySummary(none), "Frizzet: Skitter library not found (0 banks, 0 programs)");
}

// A stop request ends a scan and a file read where they are; what they found until then stays
// (here nothing, the stop being there from the start).
TEST(LibraryWorkerThread, AStopEndsTheScanAndTheFileRead) {
  fz::testing::TempFolder folder;
  const std::string bank = folder.write("f/B.skbnk", bankText({markedProgram("One", "0.5")}));
  StopSignal stop;
  stop.request();
  std::string text = "unchanged";
  EXPECT_FALSE(readBankFile(bank, text, &stop));
  EXPECT_EQ(text, "unchanged");

  fz::testing::ScopedEnvironment variable("FZ_SK_PATH", folder.path().c_str());
  PresetLibrary library;
  scanLibrary(library, &stop);
  EXPECT_EQ(library.root, folder.path());
  EXPECT_TRUE(library.banks.empty());
  scanLibrary(library);
  EXPECT_EQ(library.banks.size(), 1u);

  // The worker's line is the report of a finished scan: a scan ended by a stop writes none.
  PluginSide plugin;
  int lines = 0;
  LibraryWork work(plugin.links([&](const std::string&) { ++lines; }), 1);
  work.scan(&stop);
  EXPECT_EQ(lines, 0);
  work.scan();
  EXPECT_EQ(lines, 1);
}

// Nothing leaves the worker's thread (that would end the host): a pass that throws (here every
// write of a value, as an allocation failing would) is dropped, and the next one runs.
TEST(LibraryWorkerThread, APassThatThrowsEndsNeitherTheThreadNorTheHost) {
  fz::testing::TempFolder folder;
  PluginSide plugin;
  std::atomic<int> throws{0};
  const auto throwing = [&](int32_t, float) {
    throws.fetch_add(1);
    throw std::bad_alloc();
  };
  WorkerLinks links{ParameterValues(plugin.table, throwing),
                    plugin.engineStep,
                    plugin.currentName,
                    plugin.skipReload,
                    plugin.stateWriteMutex,
                    plugin.stateGeneration,
                    {}};
  fz::testing::ScopedEnvironment variable("FZ_SK_PATH", folder.path().c_str());
  LibraryWorker worker;
  worker.start(std::move(links));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (throws.load() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.stop();
  EXPECT_GE(throws.load(), 3) << "passes go on after one threw";
}

TEST(LibraryWorkerThread, SeedFromTheClock) {
  EXPECT_NE(workerRandomSeed(0), 0u);
  EXPECT_NE(workerRandomSeed(1), workerRandomSeed(2));
  // The low 32 bits of the clock reading count.
  EXPECT_EQ(workerRandomSeed(0x100000005ull), workerRandomSeed(5));
}

}  // namespace
