// Runs more than one thread: its test binary carries the ctest label "threads".
// The plug-in's messages reach the host's log where it offers log:log (hosts such as MOD show no
// standard error), from the host's worker and never from the thread that runs the blocks;
// without a log, or without the map its message types need, they go to standard error.

#include <gtest/gtest.h>

#include <lv2/log/log.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/lv2/FrizzetLv2.h"
#include "tests/support/CapturedStderr.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"

using namespace fz;

namespace {

using lv2host::Host;
using lv2host::PortMoves;
using lv2host::WorkerMode;

TEST(Lv2Log, TheLibraryLineGoesToTheHostsLogFromItsWorker) {
  fz::testing::TempFolder folder;
  folder.write("lib/A.skbnk", fz::testing::bankText({fz::testing::markedProgram("First", "0.25")}));
  const fz::testing::ScopedEnvironment variable("FZ_SK_PATH", folder.path("lib").c_str());
  const std::string line = "Frizzet: Skitter library " + folder.path("lib") + " (1 banks, 1 programs)";
  struct Case {
    const char* what;
    bool map;
    bool log;
    bool toHostLog;
  };
  for (const Case& c : {Case{"a host with a log", true, true, true}, Case{"a log without the map", false, true, false},
                        Case{"a host without a log", true, false, false}}) {
    SCOPED_TRACE(c.what);
    Host host(c.map, WorkerMode::Thread, PortMoves::NotOffered, c.log);
    std::string written;
    {
      fz::testing::CapturedStderr capture(folder.path("stderr.txt"));
      auto plugin = lv2host::makeFrizzet(host, 48000.0);
      ASSERT_NE(plugin, nullptr);
      plugin->run(256);
      ASSERT_TRUE(host.worker.waitUntilIdle());
      plugin->run(256);
      written = capture.text();
    }
    const std::vector<lv2host::HostLog::Entry> entries = host.log.entries();
    if (c.toHostLog) {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].text, line + "\n");
      EXPECT_EQ(entries[0].type, host.urids.map(LV2_LOG__Note));
      EXPECT_NE(entries[0].thread, std::this_thread::get_id()) << "logged from the thread that runs the blocks";
      EXPECT_EQ(written, "");
    } else {
      EXPECT_TRUE(entries.empty());
      EXPECT_EQ(written, "[plugin] " + line + "\n");
    }
  }
}

}  // namespace
