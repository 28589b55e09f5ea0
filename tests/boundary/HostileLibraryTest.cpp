// Runs more than one thread: its test binary carries the ctest label "threads".
// Hostile preset libraries through the built plug-in: a library program read while the host
// selects programs, restores chunks, processes and closes (the worker held inside the file read,
// deterministically, by the test's own read()); a scan held among links back to the library;
// files that fail midway, end early, never end, are far too large or hold a number list of 200 KB.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "params/ParameterLayout.h"
#include "tests/support/CapturedStderr.h"
#include "tests/support/Eventually.h"
#include "tests/support/ReadFaults.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

using Clock = std::chrono::steady_clock;
using fz::testing::bankText;
using fz::testing::element;
using fz::testing::markedProgram;
namespace readfaults = fz::testing::readfaults;

constexpr auto kTimeout = std::chrono::seconds(30);
constexpr int32_t kBlock = 512;

bool eventually(const std::function<bool()>& done) { return fz::testing::eventually(done, kTimeout); }

// Arms the faulty reads for one test and releases every held read when it ends.
struct ArmedReads {
  ArmedReads() { readfaults::arm(true); }
  ~ArmedReads() {
    readfaults::setHolding(false);
    readfaults::arm(false);
  }
};

// Holds the worker inside its next read of a held file: true once it is there.
bool holdNextRead() {
  const long before = readfaults::heldReads();
  readfaults::setHolding(true);
  return eventually([&] { return readfaults::heldReads() > before; });
}

// Runs a host call on a thread of its own and waits for it to return while the read stays held.
// A call that does not return is let go by releasing the read, and fails. After any call but
// effClose the worker is still held: its held reads go on after the call has returned.
::testing::AssertionResult returnsWhileHeld(const char* what, const std::function<void()>& call, bool closes = false) {
  std::atomic<bool> returned{false};
  const auto started = Clock::now();
  std::thread host([&] {
    call();
    returned.store(true);
  });
  const bool inTime = eventually([&] { return returned.load(); });
  std::printf("%s returned after %.2f ms while the worker was held\n", what,
              std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  const long atReturn = readfaults::heldReads();
  const bool stillHeld = closes || eventually([&] { return readfaults::heldReads() > atReturn; });
  if (!inTime) readfaults::setHolding(false);
  host.join();
  if (!inTime) return ::testing::AssertionFailure() << what << " waited for the worker's file read";
  if (!stillHeld) return ::testing::AssertionFailure() << what << " returned only once the read had ended";
  return ::testing::AssertionSuccess();
}

// Blocks of the audio thread, with the longest one's time.
struct AudioBlocks {
  explicit AudioBlocks(vsthost::LoadedPlugin& loaded) : plugin(loaded), in(kBlock, 0.1f), left(kBlock), right(kBlock) {}
  void run(int count) {
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {left.data(), right.data()};
    for (int i = 0; i < count; ++i) {
      const auto started = Clock::now();
      plugin.process(inputs, outputs, kBlock);
      worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
  }
  vsthost::LoadedPlugin& plugin;
  std::vector<float> in, left, right;
  double worst = 0.0;
};

// The worker reads FZ_SK_PATH when its scan starts: each test sets it for its whole length.
std::unique_ptr<vsthost::LoadedPlugin> loadPlugin() {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  EXPECT_NE(plugin, nullptr) << error;
  return plugin;
}

// The host selects a program, restores a session, processes and closes while the worker is held
// inside the read of a library program: none of it waits for the worker, and the program whose
// read began before the restore never lands over the restored session.
TEST(HostileLibrary, TheHostNeverWaitsForALibraryRead) {
  fz::testing::TempFolder folder;
  folder.write("lib/A-held.skbnk", bankText({markedProgram("Alpha", "0.3")}));
  folder.write("lib/B.skbnk", bankText({markedProgram("Bravo", "0.6")}));
  const fz::testing::ScopedEnvironment library("FZ_SK_PATH", folder.path("lib").c_str());
  const ArmedReads armed;
  auto plugin = loadPlugin();
  ASSERT_NE(plugin, nullptr);
  ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  plugin->start(48000.0, kBlock);
  AudioBlocks audio(*plugin);

  plugin->setParameter(param::bank, 1.0f);
  ASSERT_TRUE(eventually([&] { return plugin->parameterDisplay(param::loaded) == "Bravo"; }));
  plugin->setParameter(param::pan, 0.2f);
  const std::vector<uint8_t> session = plugin->getChunk();

  plugin->setParameter(param::bank, 0.0f);
  ASSERT_TRUE(holdNextRead()) << "the worker reads A";
  EXPECT_TRUE(returnsWhileHeld("effSetProgram", [&] { plugin->setProgram(2); }));
  audio.run(200);
  EXPECT_TRUE(returnsWhileHeld("effSetChunk", [&] { EXPECT_TRUE(plugin->setChunk(session)); }));
  readfaults::setHolding(false);
  ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  EXPECT_EQ(plugin->getParameter(param::pan), 0.2f) << "the restored session stands";
  EXPECT_EQ(plugin->parameterDisplay(param::loaded), "Bravo");

  plugin->setParameter(param::bank, 0.0f);
  ASSERT_TRUE(holdNextRead());
  audio.run(200);
  std::printf("worst audio block while the worker was held in a read: %.3f ms\n", audio.worst);
  EXPECT_TRUE(returnsWhileHeld(
      "effClose", [&] { plugin.reset(); }, true));
}

// Forty links back to the library folder, and the scan held in the read of its one bank: closing
// returns at once, and the scan that runs to its end finds the one bank, not one per path.
TEST(HostileLibrary, ClosingEndsAScanAmongLinksBackToTheLibrary) {
  fz::testing::TempFolder folder;
  folder.write("lib/Only-held.skbnk", bankText({markedProgram("One", "0.5")}));
  for (int i = 0; i < 40; ++i) {
    std::filesystem::create_directory_symlink(folder.path("lib"), folder.path("lib/loop" + std::to_string(i)));
  }
  const fz::testing::ScopedEnvironment library("FZ_SK_PATH", folder.path("lib").c_str());
  const ArmedReads armed;
  readfaults::setHolding(true);
  const long before = readfaults::heldReads();
  auto held = loadPlugin();
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(eventually([&] { return readfaults::heldReads() > before; })) << "the scan reads the bank";
  EXPECT_TRUE(returnsWhileHeld(
      "effClose during the scan", [&] { held.reset(); }, true));
  readfaults::setHolding(false);

  fz::testing::CapturedStderr capture(folder.path("stderr.txt"));
  auto plugin = loadPlugin();
  ASSERT_NE(plugin, nullptr);
  ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  EXPECT_TRUE(eventually([&] { return capture.text().find("Skitter library") != std::string::npos; }));
  EXPECT_EQ(capture.text(), "[plugin] Frizzet: Skitter library " + folder.path("lib") + " (1 banks, 1 programs)\n");
}

// Files that fail midway, end before their size, never end or are 3 GB are passed over like
// unreadable ones; a program with a number list of 200 KB loads, and the audio thread never waits meanwhile.
TEST(HostileLibrary, BrokenHugeAndLongFiles) {
  fz::testing::TempFolder folder;
  const std::string padding(40000, ' ');
  folder.write("lib/Good.skbnk", bankText({markedProgram("Good", "0.4")}));
  folder.write("lib/Pulled-eio.skbnk", bankText({markedProgram("Pulled", "0.5")}) + padding);
  folder.write("lib/Short-cut.skbnk", bankText({markedProgram("Short", "0.5")}) + padding);
  folder.write("lib/Stream-endless.skbnk", bankText({markedProgram("Stream", "0.5")}) + padding);
  const std::string huge = folder.write("lib/Huge.skbnk", bankText({markedProgram("Huge", "0.5")}));
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(uint64_t{3} << 30)), 0);
  std::string list = "0 0 0 0 0 0 0 0 0 0 0.25";
  while (list.size() < 100000) list += " 0.5";
  list += std::string(100000, ' ') + "1";
  folder.write("lib/Long.skbnk",
               bankText({fz::testing::programContent(
                   "Long", element("MasterVolume", "0.7") + fz::testing::scene(0, element("ParameterValues", list)))}));
  const fz::testing::ScopedEnvironment library("FZ_SK_PATH", folder.path("lib").c_str());
  const ArmedReads armed;

  fz::testing::CapturedStderr capture(folder.path("stderr.txt"));
  auto plugin = loadPlugin();
  ASSERT_NE(plugin, nullptr);
  ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  EXPECT_TRUE(eventually([&] { return capture.text().find("Skitter library") != std::string::npos; }));
  EXPECT_EQ(capture.text(), "[plugin] Frizzet: Skitter library " + folder.path("lib") + " (2 banks, 2 programs)\n");

  plugin->start(48000.0, kBlock);
  AudioBlocks audio(*plugin);
  plugin->setParameter(param::bank, 1.0f);  // Long
  const auto started = Clock::now();
  bool loaded = false;
  while (!loaded && Clock::now() - started < kTimeout) {
    audio.run(1);
    loaded = plugin->parameterDisplay(param::loaded) == "Long";
  }
  ASSERT_TRUE(loaded);
  std::printf("a program with a 200 KB number list loaded in %.1f ms; worst audio block %.3f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - started).count(), audio.worst);
  EXPECT_NEAR(plugin->getParameter(param::volume), 0.7f, 1e-6f);
}

}  // namespace
