// frizzet-host's command line as a user first meets it: a render that would write nothing, the
// quiet runs, the version and help of every command, programs counted from 1 everywhere, and the
// manual page that describes every option.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

using tooltest::runTool;
using tooltest::ToolResult;

const std::vector<std::string> kCommands{"info", "pattern", "render", "bench", "bank"};

size_t filesIn(const std::string& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// The plug-in reports its preset library as it loads; the folder makes it report one.
std::vector<std::string> libraryEnvironment(const fz::testing::TempFolder& folder) {
  return {"FZ_SK_PATH=" + folder.makeFolder("library")};
}

TEST(CommandLine, ARenderWithoutAnOutputIsRefusedUnlessOnlyItsLevelsAreAskedFor) {
  fz::testing::TempFolder folder;
  const ToolResult refused = runTool({"render", FRIZZET_PLUGIN_PATH, "--seconds", "0.1"}, folder.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("nothing to write: give --out FILE (or --picture, --save-preset), or --levels-only"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("[plugin]"), std::string::npos) << "refused before the plug-in loads: " << refused.err;
  EXPECT_EQ(refused.out, "");

  const ToolResult levels =
      runTool({"render", FRIZZET_PLUGIN_PATH, "--seconds", "0.1", "--levels-only"}, folder.path());
  EXPECT_EQ(levels.status, 0) << levels.err;
  EXPECT_NE(levels.out.find("Output right: peak"), std::string::npos) << levels.out;
  EXPECT_EQ(filesIn(folder.path()), 0u);

  const ToolResult both =
      runTool({"render", FRIZZET_PLUGIN_PATH, "--levels-only", "--out", folder.path("out.wav")}, folder.path());
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(filesIn(folder.path()), 0u);
}

TEST(CommandLine, QuietRunsPrintNothingOnStandardErrorNotEvenThePlugInsOwnLine) {
  struct Case {
    std::vector<std::string> arguments;
    const char* firstOutput;  // the start of what is still printed
  };
  const std::vector<Case> cases{
      {{"render", FRIZZET_PLUGIN_PATH, "--seconds", "0.1", "--levels-only"}, "Output left: peak"},
      {{"bench", FRIZZET_PLUGIN_PATH, "--seconds", "0.01", "--runs", "1"}, "Plug-in: Frizzet, program 1"},
  };
  fz::testing::TempFolder folder;
  const std::vector<std::string> environment = libraryEnvironment(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const ToolResult loud = runTool(c.arguments, folder.path(), environment);
    EXPECT_EQ(loud.status, 0) << loud.err;
    EXPECT_NE(loud.err.find("[plugin] Frizzet: Skitter library"), std::string::npos) << loud.err;

    std::vector<std::string> quietArguments = c.arguments;
    quietArguments.push_back("--quiet");
    const ToolResult quiet = runTool(quietArguments, folder.path(), environment);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out.rfind(c.firstOutput, 0), 0u) << quiet.out;
  }
}

TEST(CommandLine, EveryCommandPrintsTheVersion) {
  fz::testing::TempFolder folder;
  std::vector<std::vector<std::string>> commandLines{{"--version"}};
  for (const std::string& command : kCommands) commandLines.push_back({command, "--version"});
  for (const std::vector<std::string>& arguments : commandLines) {
    SCOPED_TRACE(arguments[0]);
    const ToolResult result = runTool(arguments, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(std::regex_match(result.out, std::regex("frizzet-host [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << result.out;
  }
}

TEST(CommandLine, TheHelpShowsTheDefaults) {
  struct Case {
    const char* command;
    const char* option;  // the option as --help shows it, with its default
  };
  const std::vector<Case> cases{
      {"render", "--seconds FLOAT:FINITE in [0.001, 3600]=4 "},
      {"render", "--rate FLOAT:FINITE in [1000, 768000]=48000 "},
      {"render", "--tail TEXT:FINITE in [0, 600] or auto=0\n"},
      {"render", "--tempo FLOAT:FINITE in [20, 999]=120\n"},
      {"render", "--time-signature TEXT=4/4 "},
      {"render", "--start-beat FLOAT:FINITE in [0, 1000000]=0\n"},
      {"render", "--block INT:INT in [1 - 65536]=512\n"},
      {"render", "without it the first"},
      {"bench", "--block INT:INT in [1 - 65536]=256\n"},
      {"bench", "--seconds FLOAT:FINITE in [0.001, 3600]=10\n"},
      {"bench", "--runs INT:INT in [1 - 1000]=5\n"},
      {"bench", "without it the one the plug-in loads with"},
      {"pattern", "--library-program INT:INT in [1 - 16]=1 "},
  };
  fz::testing::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.option);
    const ToolResult help = runTool({c.command, "--help"}, folder.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(c.option), std::string::npos) << help.out;
  }
}

TEST(CommandLine, ProgramsCountFromOneInEveryCommand) {
  fz::testing::TempFolder folder;
  const ToolResult info = runTool({"info", FRIZZET_PLUGIN_PATH}, folder.path());
  EXPECT_NE(info.out.find("Programs: 12\n    1  Bubblegum Stutter\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\n    4  Glossy Gate\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\n   12  Chaos Candy (8 beats)\nParameters:"), std::string::npos) << info.out;

  const ToolResult pattern = runTool({"pattern", FRIZZET_PLUGIN_PATH, "--program", "4"}, folder.path());
  EXPECT_EQ(pattern.out.rfind("Program: Glossy Gate\n", 0), 0u) << pattern.out;
  const ToolResult render = runTool(
      {"render", FRIZZET_PLUGIN_PATH, "--seconds", "0.1", "--levels-only", "--program", "Glossy Gate"}, folder.path());
  EXPECT_NE(render.out.find("Plug-in: Frizzet, program 4, playing \"Glossy Gate\"\n"), std::string::npos) << render.out;
  const ToolResult bench =
      runTool({"bench", FRIZZET_PLUGIN_PATH, "--seconds", "0.01", "--runs", "1", "--program", "12"}, folder.path());
  EXPECT_NE(bench.out.find("Plug-in: Frizzet, program 12 \"Chaos Candy (8 beats)\"\n"), std::string::npos) << bench.out;

  for (const char* outOfRange : {"0", "13"}) {
    const ToolResult refused =
        runTool({"render", FRIZZET_PLUGIN_PATH, "--levels-only", "--program", outOfRange}, folder.path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("program " + std::string(outOfRange) +
                               " is out of range (the plug-in has 12 programs, from 1)"),
              std::string::npos)
        << refused.err;
  }
  const ToolResult unknown = runTool({"render", FRIZZET_PLUGIN_PATH, "--levels-only", "--program", "x"}, folder.path());
  EXPECT_NE(unknown.err.find("its programs: 1 \"Bubblegum Stutter\", 2 \"Y2K Tapestop\""), std::string::npos)
      << unknown.err;
}

TEST(CommandLine, TheManualPageDescribesEveryOptionOfEveryCommand) {
  const std::string manual = tooltest::readText(FRIZZET_HOST_MANUAL);
  ASSERT_FALSE(manual.empty()) << FRIZZET_HOST_MANUAL;
  fz::testing::TempFolder folder;
  for (const std::string& command : kCommands) {
    SCOPED_TRACE(command);
    const ToolResult help = runTool({command, "--help"}, folder.path());
    std::set<std::string> options;
    const std::regex option("\n +(?:-h,)?--([a-z-]+)");
    for (auto match = std::sregex_iterator(help.out.begin(), help.out.end(), option); match != std::sregex_iterator();
         ++match)
      options.insert((*match)[1]);
    EXPECT_GT(options.size(), 2u) << help.out;
    for (const std::string& name : options) {
      // Manual pages write each hyphen of an option as "\-".
      std::string written = "\\-\\-";
      for (const char c : name) written += c == '-' ? std::string("\\-") : std::string(1, c);
      EXPECT_NE(manual.find(written), std::string::npos) << "--" << name;
    }
  }
}

}  // namespace
