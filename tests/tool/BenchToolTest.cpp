// frizzet-host bench: that it runs on Frizzet and on a peer plug-in and prints its figures (the
// figures themselves are for people to compare, not for tests), and that bad input is refused.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

using tooltest::ToolResult;

ToolResult bench(const fz::testing::TempFolder& folder, const std::string& plugin, std::vector<std::string> options) {
  std::vector<std::string> arguments{"bench", plugin, "--block", "64", "--seconds", "0.05", "--runs", "3"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return tooltest::runTool(arguments, folder.path());
}

void expectFigures(const ToolResult& result, const std::string& name) {
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Plug-in: " + name + ", program "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Bench: 3 runs of 0.05 s at 48000 Hz in blocks of 64, transport playing"),
            std::string::npos)
      << result.out;
  const std::regex runs("Runs: [0-9.]+ [0-9.]+ [0-9.]+ ns per frame\n");
  const std::regex cost("CPU time per frame: [0-9.]+ ns \\(median; [0-9.]+ to [0-9.]+ ns, spread [0-9.]+ %\\)\n");
  const std::regex share("Real time: [0-9.]+ % of one core\n");
  EXPECT_TRUE(std::regex_search(result.out, runs)) << result.out;
  EXPECT_TRUE(std::regex_search(result.out, cost)) << result.out;
  EXPECT_TRUE(std::regex_search(result.out, share)) << result.out;
}

TEST(BenchTool, PrintsTheCostOfFrizzetInAStateSetOnTheCommandLine) {
  fz::testing::TempFolder folder;
  expectFigures(bench(folder, FRIZZET_PLUGIN_PATH, {"--set", "stLOFI0=Start", "--set", "LOFImix=100%"}), "Frizzet");
  expectFigures(bench(folder, FRIZZET_PLUGIN_PATH, {"--program", "2", "--rate", "48000"}), "Frizzet");
}

TEST(BenchTool, PrintsTheCostOfAPeerPlugin) {
  const char* peer = "/usr/lib/vst/MaBitcrush-vst.so";
  if (access(peer, R_OK) != 0) GTEST_SKIP() << peer << " is not installed";
  fz::testing::TempFolder folder;
  expectFigures(bench(folder, peer, {"--set", "resolution=3"}), "MaBitcrush");
}

TEST(BenchTool, RefusesBadInputWithStatusTwo) {
  fz::testing::TempFolder folder;
  const ToolResult unknown = bench(folder, FRIZZET_PLUGIN_PATH, {"--set", "volum=50"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown parameter \"volum\""), std::string::npos) << unknown.err;
  const ToolResult noPlugin = bench(folder, folder.write("text.so", "not a plug-in"), {});
  EXPECT_EQ(noPlugin.status, 2);
  EXPECT_NE(noPlugin.err.find("is not a VST 2 plug-in"), std::string::npos) << noPlugin.err;
}

}  // namespace
