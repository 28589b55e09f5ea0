// frizzet-host on bad input: a clear message on standard error, exit status 2, and no output file
// (not even a partly written one) left behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/tool/PresetBytes.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

struct ErrorCase {
  const char* what;
  std::vector<std::string> options;  // after "render PLUGIN --out OUT"; "@" starts a path in the folder
  const char* message;
};

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class ToolErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("not-audio.wav", "this is text, not audio\n");
    tooltest::writeTestInput(folder.path("three.wav"), 48000, 3, 0.1);
    const std::vector<uint8_t> program =
        tooltest::valuesProgram("MgFz", 1000, "Cut short", std::vector<float>(911, 0.5f));
    tooltest::writeBytes(folder.path("truncated.fxp"), std::vector<uint8_t>(program.begin(), program.end() - 1));
    const std::vector<uint8_t> bank = tooltest::valuesBank("MgFz", 1000, 0, {program});
    tooltest::writeBytes(folder.path("truncated.fxb"), std::vector<uint8_t>(bank.begin(), bank.begin() + 100));
    tooltest::writeBytes(folder.path("other.fxp"), tooltest::valuesProgram("DMbc", 256, "Other", {0.5f}));
    folder.write("lanes-missing.json", "{\"automation\": []}");
    folder.write("backwards.json",
                 R"({"lanes": [{"parameter": "mix", "keyframes": [{"at": 2, "value": 0}, {"at": 1, "value": 1}]}]})");
    folder.write("minutes.json",
                 R"({"lanes": [{"parameter": "mix", "time": "minutes", "keyframes": [{"at": 1, "value": 0}]}]})");
    folder.write("unknown-lane.json", R"({"lanes": [{"parameter": "mixx", "keyframes": [{"at": 1, "value": 0}]}]})");
    folder.write("library/Kit.skbnk", fz::testing::bankText({fz::testing::markedProgram("Alpha", "0.25")}));
  }

  fz::testing::TempFolder folder;
};

TEST_F(ToolErrors, BadInputIsReportedWithStatusTwoAndLeavesNoOutput) {
  const std::vector<ErrorCase> cases{
      {"missing input", {"--input", "@missing.wav"}, "cannot read"},
      {"input that is not audio", {"--input", "@not-audio.wav"}, "cannot read"},
      {"input with three channels", {"--input", "@three.wav"}, "has 3 channels; the input must be mono or stereo"},
      {"unsupported output format", {"--out", "@out.mp3"}, "unsupported output format for"},
      {"unknown parameter", {"--set", "volum=50"}, "unknown parameter \"volum\"; nearest: \"volume\""},
      {"unknown automated parameter", {"--automate", "mixx=50@1"}, "unknown parameter \"mixx\"; nearest: \"mix\""},
      {"refused value", {"--set", "trigger=Sideways"}, "refused the value \"Sideways\" for parameter 4 (\"Trigger\")"},
      {"malformed note", {"--note", "1:maybe"}, "malformed --note \"1:maybe\""},
      {"note with a key out of range", {"--note", "1:on:128"}, "malformed --note"},
      {"malformed automation", {"--automate", "mix=50"}, "malformed --automate \"mix=50\""},
      {"a ramp without its end beat", {"--automate", "mix=0@4..1"}, "malformed --automate \"mix=0@4..1\""},
      {"a ramp without its end value", {"--automate", "mix=0@4..@8"}, "malformed --automate"},
      {"a ramp that ends before it starts", {"--automate", "mix=0@4..1@2"}, "must end at a later beat than it starts"},
      {"a ramp to a refused value",
       {"--automate", "trigger=Host@0..Sideways@4"},
       "refused the value \"Sideways\" for parameter 4"},
      {"an automation file that is not JSON", {"--automation", "@not-audio.wav"}, "is not JSON"},
      {"an automation file without lanes", {"--automation", "@lanes-missing.json"}, "has no \"lanes\""},
      {"keyframes out of order",
       {"--automation", "@backwards.json"},
       "lane 1 keyframe 2 is not later than the keyframe before it"},
      {"a lane in minutes", {"--automation", "@minutes.json"}, "\"time\" must be \"beats\" or \"seconds\""},
      {"a lane of an unknown parameter", {"--automation", "@unknown-lane.json"}, "unknown parameter \"mixx\""},
      {"a bit depth FLAC cannot store", {"--out", "@out.flac", "--bit-depth", "32"}, "FLAC stores 16 or 24 bits"},
      {"float samples in FLAC", {"--out", "@out.flac", "--float"}, "FLAC stores 16 or 24 bits, not float"},
      {"a bit depth for Vorbis", {"--out", "@out.ogg", "--bit-depth", "16"}, "Ogg Vorbis has no bit depth"},
      {"a bit depth that is none", {"--bit-depth", "20"}, "--bit-depth"},
      {"three output channels", {"--channels", "3"}, "--channels"},
      {"a bit depth beside float samples", {"--bit-depth", "16", "--float"}, "excludes"},
      {"malformed time signature", {"--time-signature", "4/3"}, "malformed time signature \"4/3\""},
      {"unreadable MIDI file", {"--midi", "@not-audio.wav"}, "cannot read the MIDI file"},
      {"truncated program file", {"--preset", "@truncated.fxp"}, "truncated.fxp is truncated"},
      {"truncated bank file", {"--preset", "@truncated.fxb"}, "truncated.fxb is truncated"},
      {"preset of another plug-in", {"--preset", "@other.fxp"}, "belongs to the plug-in with ID 'DMbc' (1145922147)"},
      {"plug-in path that is not a plug-in", {"--plugin", "@not-audio.wav"}, "is not a VST 2 plug-in"},
      {"output folder that does not exist", {"--out", "@missing/out.wav"}, "cannot write"},
      {"unknown program", {"--program", "Nope"}, "has no program \"Nope\""},
      {"unknown library bank",
       {"--library", "@library", "--library-bank", "Kits"},
       "has no bank \"Kits\"; nearest: \"Kit\""},
      {"library program out of range",
       {"--library", "@library", "--library-bank", "Kit", "--library-program", "2"},
       "bank \"Kit\" has programs 1 to 1, not 2"},
      {"preset saved under another extension", {"--save-preset", "@saved.fxb"}, "give a name ending in .fxp"},
      {"tempo out of range", {"--tempo", "5"}, "--tempo"},
  };
  const std::vector<std::string> before = filesIn(folder.path());
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string plugin = FRIZZET_PLUGIN_PATH;
    std::vector<std::string> options;
    bool outGiven = false;
    for (size_t i = 0; i < c.options.size(); ++i) {
      std::string value = c.options[i][0] == '@' ? folder.path(c.options[i].substr(1)) : c.options[i];
      if (c.options[i] == "--plugin") {
        plugin = folder.path(c.options[++i].substr(1));
        continue;
      }
      outGiven = outGiven || value == "--out";
      options.push_back(value);
    }
    std::vector<std::string> arguments{"render", plugin, "--picture", folder.path("out.png")};
    if (!outGiven) arguments.insert(arguments.end(), {"--out", folder.path("out.wav")});
    arguments.insert(arguments.end(), options.begin(), options.end());
    const tooltest::ToolResult result = tooltest::runTool(arguments, folder.path());
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(filesIn(folder.path()), before);
  }
}

}  // namespace
