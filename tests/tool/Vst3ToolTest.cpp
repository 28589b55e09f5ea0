// frizzet-host on the built VST 3 bundle, through tools/vst3host's bridge: it describes the
// plug-in as the VST 2 edition (its unique ID from the class ID, its programs and parameters, and
// the host's Bypass beside them) and renders the same samples as the VST 2 edition, with a program,
// typed values, automation inside the render and notes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

using tooltest::readBytes;
using tooltest::runTool;
using tooltest::ToolResult;

TEST(Vst3Tool, InfoDescribesTheBundleAsTheVst2Edition) {
  fz::testing::TempFolder folder;
  const ToolResult result = runTool({"info", FRIZZET_VST3_BUNDLE}, folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Unique ID: 'MgFz'"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Programs: 12"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Parameters: 912"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Bypass"), std::string::npos) << result.out;
}

TEST(Vst3Tool, RendersTheSameSamplesAsTheVst2Edition) {
  fz::testing::TempFolder folder;
  const std::vector<std::string> options = {
      "--program", "Glossy Gate", "--set",      "trigger=Gate",        "--set",     "mix=80%", "--note", "1:on",
      "--note",    "3:off",       "--automate", "volume=0.2@0..0.9@2", "--seconds", "2",       "--quiet"};
  std::vector<std::vector<uint8_t>> files;
  for (const std::string plugin : {FRIZZET_PLUGIN_PATH, FRIZZET_VST3_BUNDLE}) {
    std::vector<std::string> arguments = {"render", plugin, "--out",
                                          folder.path(std::to_string(files.size()) + ".wav")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolResult result = runTool(arguments, folder.path());
    ASSERT_EQ(result.status, 0) << plugin << ": " << result.err;
    files.push_back(readBytes(folder.path(std::to_string(files.size()) + ".wav")));
  }
  ASSERT_GT(files[0].size(), 1000u);
  EXPECT_EQ(files[0], files[1]);
}

}  // namespace
