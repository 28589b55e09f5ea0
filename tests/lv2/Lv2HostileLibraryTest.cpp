// Runs more than one thread: its test binary carries the ctest label "threads".
// A hostile preset library through the LV2 host's worker, which some hosts run at once inside
// the audio thread's request (an offline export) and others on a thread: links back to the
// library folder, a 3 GB file and a program with a 200 KB number list scan and load as in the
// VST 2 edition, and nothing the reader meets leaves the host's worker.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "params/ParameterLayout.h"
#include "tests/lv2/FrizzetLv2.h"
#include "tests/support/CapturedStderr.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"

using namespace fz;

namespace {

using fz::testing::element;
using lv2host::Host;
using lv2host::WorkerMode;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;

TEST(Lv2HostileLibrary, ScansAndLoadsThroughTheHostsWorker) {
  fz::testing::TempFolder folder;
  folder.write("lib/Good.skbnk", fz::testing::bankText({fz::testing::markedProgram("Good", "0.4")}));
  const std::string huge =
      folder.write("lib/Huge.skbnk", fz::testing::bankText({fz::testing::markedProgram("H", "0.5")}));
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(uint64_t{3} << 30)), 0);
  std::string list = "0 0 0 0 0 0 0 0 0 0 0.25";
  while (list.size() < 100000) list += " 0.5";
  list += std::string(100000, ' ') + "1";
  folder.write("lib/Long.skbnk",
               fz::testing::bankText({fz::testing::programContent(
                   "Long", element("MasterVolume", "0.7") + fz::testing::scene(0, element("ParameterValues", list)))}));
  for (int i = 0; i < 40; ++i) {
    std::filesystem::create_directory_symlink(folder.path("lib"), folder.path("lib/loop" + std::to_string(i)));
  }
  const fz::testing::ScopedEnvironment variable("FZ_SK_PATH", folder.path("lib").c_str());

  for (const WorkerMode mode : {WorkerMode::Immediate, WorkerMode::Thread}) {
    Host host(true, mode);
    std::string summary;
    auto plugin = lv2host::makeFrizzet(host, kRate);
    ASSERT_NE(plugin, nullptr);
    {
      fz::testing::CapturedStderr capture(folder.path("stderr.txt"));
      plugin->run(kBlock);
      host.worker.waitUntilIdle();
      summary = capture.text();
    }
    EXPECT_EQ(summary, "[plugin] Frizzet: Skitter library " + folder.path("lib") + " (2 banks, 2 programs)\n");
    plugin->run(kBlock);  // the first selection after the scan counts as applied
    host.worker.waitUntilIdle();
    plugin->run(kBlock);

    lv2host::setPlain(*plugin, param::bank, 1.0f);  // Long
    const auto started = std::chrono::steady_clock::now();
    plugin->run(kBlock);
    host.worker.waitUntilIdle();
    plugin->run(kBlock);
    std::printf("a 200 KB number list loaded through the host's worker in %.1f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    const lv2host::StateValues values = lv2host::stateValues(plugin->save(), host.urids);
    EXPECT_EQ(values.name, "Long");
    EXPECT_FLOAT_EQ(values.plain[param::volume], 0.7f);
  }
}

}  // namespace
