// frizzet-host on LV2 plug-ins: Frizzet's full LV2 edition renders the samples of its VST 2
// edition for the same options (programs, presets, values, notes, transport), Frizzet Perform
// those of the full edition for the same state, a state saved as an LV2 preset file loads back to
// the same render, a plug-in built elsewhere (Debian's swh-lv2) is described and rendered, and
// bad LV2 input exits with status 2, its reason and no file left behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

using tooltest::readBytes;
using tooltest::readText;
using tooltest::ToolResult;

constexpr const char* kPerformUri = "urn:mossglade:frizzet:perform";
// Debian's swh-lv2: stereo, three gains in dB and a latency output.
constexpr const char* kPeerUri = "http://plugin.org.uk/swh-plugins/dj_eq";
constexpr const char* kPeerBundle = "/usr/lib/lv2/dj_eq-swh.lv2";

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Lv2Tool : public ::testing::Test {
 protected:
  // LV2_PATH holds the built bundle (unless lv2Path says otherwise), so its plug-ins are found by
  // URI. A library folder without banks, so no library on the machine loads over a program.
  ToolResult tool(const std::vector<std::string>& arguments) {
    std::vector<std::string> environment{"LV2_PATH=" + lv2Path, "FZ_SK_PATH=" + folder.path("library")};
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return tooltest::runTool(arguments, folder.path(), environment);
  }

  // The output file's bytes after a render of two seconds of the drum loop.
  std::vector<uint8_t> render(const std::string& plugin, const std::string& name, std::vector<std::string> options) {
    const std::string out = folder.path(name);
    std::vector<std::string> arguments{"render", plugin, "--quiet", "--seconds", "2", "--out", out};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolResult result = tool(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    return readBytes(out);
  }

  void SetUp() override { folder.makeFolder("library"); }

  fz::testing::TempFolder folder;
  std::string lv2Path = std::filesystem::path(FRIZZET_LV2_BUNDLE).parent_path().string();
  std::vector<std::string> extraEnvironment;
};

struct SameRender {
  const char* name;
  std::vector<std::string> vst2;
  std::vector<std::string> lv2;  // the same as vst2 when empty
};

TEST_F(Lv2Tool, FullEditionRendersTheSamplesOfTheVst2Edition) {
  const SameRender cases[] = {
      {"without a program: the first, or the port defaults", {}, {}},
      {"a program by number", {"--program", "4"}, {}},
      {"a program by name and typed values",
       {"--program", "frizz crush", "--set", "mix=50%", "--set", "Volume=-6 dB", "--set", "DLYs0=1/8"},
       {}},
      {"a program and its preset by name", {"--program", "7"}, {"--preset", "Sparkle Delay"}},
      {"a program and its preset by URI",
       {"--program", "2"},
       {"--preset", "urn:mossglade:frizzet:preset:y2k-tapestop"}},
      {"values alone", {"--set", "trigger=Free", "--set", "stRTRG0=Start", "--set", "stRTRG1=Hold"}, {}},
      {"odd blocks, 7/8 at an odd tempo from beat 3",
       {"--program", "12", "--block", "300", "--time-signature", "7/8", "--tempo", "133.3", "--start-beat", "3"},
       {}},
      {"the transport stopped", {"--program", "5", "--stopped"}, {}},
      {"notes in Gate mode", {"--program", "1", "--set", "trigger=Gate", "--note", "1:on", "--note", "2.5:off"}, {}},
      {"automation steps and ramps", {"--program", "3", "--automate", "mix=0@1..1@3", "--automate", "pan=L 50@2"}, {}},
  };
  for (const SameRender& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> vst2 = render(FRIZZET_PLUGIN_PATH, "vst2.wav", c.vst2);
    const std::vector<uint8_t> lv2 = render(FRIZZET_LV2_BUNDLE, "lv2.wav", c.lv2.empty() ? c.vst2 : c.lv2);
    ASSERT_GT(vst2.size(), 1000u);
    EXPECT_TRUE(lv2 == vst2);
  }
}

TEST_F(Lv2Tool, PerformRendersTheFullEditionForTheSameState) {
  EXPECT_TRUE(render(kPerformUri, "perform.wav", {"--preset", "glossy gate"}) ==
              render("urn:mossglade:frizzet", "full.wav", {"--preset", "Glossy Gate"}));
  // A state the full edition saved after values were set, pattern cells among them.
  const std::string state = folder.path("mine.ttl");
  const std::vector<uint8_t> full =
      render(FRIZZET_LV2_BUNDLE, "saved.wav",
             {"--program", "6", "--set", "mix=70%", "--set", "stDIST5=Start", "--save-preset", state});
  EXPECT_TRUE(render(kPerformUri, "perform-state.wav", {"--preset", state}) == full);
}

TEST_F(Lv2Tool, SavedStateIsAnLv2PresetThatLoadsBackToTheSameRender) {
  const std::string state = folder.path("saved.ttl");
  const std::vector<std::string> options{"--program", "9", "--set", "volume=150%", "--set", "swing=30%"};
  std::vector<std::string> saving = options;
  saving.insert(saving.end(), {"--save-preset", state});
  const std::vector<uint8_t> first = render(FRIZZET_LV2_BUNDLE, "first.wav", saving);
  EXPECT_TRUE(first == render(FRIZZET_PLUGIN_PATH, "vst2.wav", options));

  const std::string turtle = readText(state);
  // Standalone Turtle, as LV2 hosts read preset files: the prefixes it uses are declared.
  EXPECT_NE(turtle.find("@prefix pset: <http://lv2plug.in/ns/ext/presets#>"), std::string::npos);
  EXPECT_NE(turtle.find("lv2:appliesTo <urn:mossglade:frizzet>"), std::string::npos);
  EXPECT_NE(turtle.find("rdfs:label \"Vapor Reverse\""), std::string::npos);
  EXPECT_TRUE(render(FRIZZET_LV2_BUNDLE, "second.wav", {"--preset", state}) == first);
}

TEST_F(Lv2Tool, PatternAndInfoOfTheFullEdition) {
  const ToolResult vst2 = tool({"pattern", FRIZZET_PLUGIN_PATH, "--program", "4"});
  const ToolResult lv2 = tool({"pattern", "urn:mossglade:frizzet", "--program", "4"});
  ASSERT_EQ(lv2.status, 0) << lv2.err;
  EXPECT_EQ(lv2.out, vst2.out);

  const ToolResult info = tool({"info", FRIZZET_LV2_BUNDLE});
  ASSERT_EQ(info.status, 0) << info.err;
  for (const char* line : {"Product: urn:mossglade:frizzet\n", "Ports: 920\n",
                           "   915  control                  atom input (time:Position)\n",
                           "   916  midi_in                  atom input (MIDI)\n", "    4  Glossy Gate\n",
                           "   13  Default\n", "Parameters: 913\n", "[0% .. 200%, default 100%, unit %]"})
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out.substr(0, 2000);
  const ToolResult perform = tool({"pattern", kPerformUri});
  EXPECT_EQ(perform.status, 2);
  EXPECT_NE(perform.err.find("only Frizzet has a step pattern"), std::string::npos) << perform.err;
}

TEST_F(Lv2Tool, PerformValuesAreTypedAsItsPortsShowThem) {
  const ToolResult info = tool({"info", kPerformUri});
  ASSERT_EQ(info.status, 0) << info.err;
  for (const char* line : {"volume_pc  Volume                   100 %          [0 % .. 200 %, default 100 %, unit %]",
                           "trigger    Trigger                  Free           [choices Host | Gate | Latch | Free"})
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out.substr(0, 3000);
  // A scale point by name and a number in the port's unit are the port values they show.
  EXPECT_TRUE(render(kPerformUri, "typed.wav", {"--set", "Trigger=latch", "--set", "volume_pc=150%"}) ==
              render(kPerformUri, "plain.wav", {"--set", "trigger=2", "--set", "volume_pc=150"}));
  const ToolResult refused = tool({"render", kPerformUri, "--set", "mix_pc=632 Hz", "--out", folder.path("o.wav")});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("refused the value \"632 Hz\""), std::string::npos) << refused.err;
}

TEST_F(Lv2Tool, BenchMeasuresAnLv2Plugin) {
  const ToolResult result = tool({"bench", kPerformUri, "--seconds", "0.2", "--runs", "2", "--quiet"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Plug-in: Frizzet Perform"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("CPU time per frame"), std::string::npos) << result.out;
}

TEST_F(Lv2Tool, PluginFromDebianIsDescribedAndRendered) {
  if (access(kPeerBundle, R_OK) != 0) GTEST_SKIP() << kPeerBundle << " is not installed (Debian's swh-lv2)";
  lv2Path = "/usr/lib/lv2";
  // The peer keeps what its instantiate allocates; the suppression finds it through the full stacks.
  extraEnvironment = {"ASAN_OPTIONS=fast_unwind_on_malloc=0"};
  const ToolResult info = tool({"info", kPeerUri, "--json"});
  ASSERT_EQ(info.status, 0) << info.err;
  for (const char* text : {"\"name\": \"DJ EQ\"", "\"id\": \"lo\"", "\"name\": \"Mid gain (dB)\"", "\"id\": \"hi\"",
                           "\"id\": \"latency\"", "\"minimum\": \"-70\"", "\"symbol\": \"left_input\"",
                           "\"kind\": \"audio output\"", "\"kind\": \"control output\""})
    EXPECT_NE(info.out.find(text), std::string::npos) << text << "\n" << info.out;

  const std::vector<uint8_t> plain = render(kPeerBundle, "plain.wav", {});
  const std::vector<uint8_t> cut = render(kPeerUri, "cut.wav", {"--set", "lo=-40", "--set", "Hi gain (dB)=-70"});
  EXPECT_GT(plain.size(), 1000u);
  EXPECT_NE(cut, plain);
  EXPECT_TRUE(render(kPeerUri, "again.wav", {"--set", "lo=-40", "--set", "hi=-70"}) == cut);
}

TEST_F(Lv2Tool, BadLv2InputExitsWithItsReasonAndLeavesNoFile) {
  folder.makeFolder("empty-folder");
  folder.makeFolder("bad-bundle");
  tooltest::writeBytes(folder.path("bad-bundle/manifest.ttl"), {'<', '<', ' ', 'n', 'o', 't', ' ', '.'});
  const auto writeText = [&](const std::string& name, const std::string& text) {
    tooltest::writeBytes(folder.path(name), std::vector<uint8_t>(text.begin(), text.end()));
  };
  writeText("garbage.ttl", "this is <not Turtle at all\n");
  writeText("no-state.ttl", "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n<urn:x> a pset:Preset .\n");
  writeText("other.ttl",
            "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "<urn:x> a pset:Preset ; lv2:appliesTo <http://example.org/other> ; lv2:port [ lv2:symbol \"mix\" ; "
            "pset:value 0.5 ] .\n");
  // Frizzet's own kind of state, with a chunk that is no state chunk.
  writeText("bad-chunk.ttl",
            "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            "<urn:x> a pset:Preset ; lv2:appliesTo <urn:mossglade:frizzet> ; state:state [ "
            "<urn:mossglade:frizzet#chunk> \"QUJDREVGR0g=\"^^<http://www.w3.org/2001/XMLSchema#base64Binary> ] .\n");
  const std::vector<uint8_t> fxp = {'C', 'c', 'n', 'K'};
  tooltest::writeBytes(folder.path("vst.fxp"), fxp);

  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // "@" starts a path in the folder
    const char* reason;
  };
  const std::string bundle = FRIZZET_LV2_BUNDLE;
  const Case cases[] = {
      {"an unknown URI", {"render", "urn:nobody:nothing", "--out", "@out.wav"}, "no LV2 plug-in urn:nobody:nothing"},
      {"a folder that is no bundle", {"render", "@empty-folder", "--out", "@out.wav"}, "it has no manifest.ttl"},
      {"a bundle that does not exist", {"info", "@Missing.lv2"}, "the LV2 bundle"},
      {"a bundle whose manifest is no Turtle", {"info", "@bad-bundle"}, "describes no plug-in"},
      {"a preset that does not exist",
       {"render", bundle, "--preset", "Nope", "--out", "@out.wav"},
       "has no preset \"Nope\""},
      {"a state file that is no Turtle",
       {"render", bundle, "--preset", "@garbage.ttl", "--out", "@out.wav"},
       "holds no LV2 state that can be read"},
      {"a preset without a plug-in",
       {"render", bundle, "--preset", "@no-state.ttl", "--out", "@out.wav"},
       "belongs to the LV2 plug-in (none named)"},
      {"a state of another plug-in",
       {"pattern", bundle, "--preset", "@other.ttl"},
       "belongs to the LV2 plug-in http://example.org/other"},
      {"a state the plug-in refuses",
       {"render", bundle, "--preset", "@bad-chunk.ttl", "--out", "@out.wav"},
       "the plug-in refused the state in"},
      {"a VST 2 preset file for an LV2 plug-in",
       {"render", bundle, "--preset", "@vst.fxp", "--out", "@out.wav"},
       "is truncated"},
      {"an LV2 state for a VST 2 plug-in",
       {"render", FRIZZET_PLUGIN_PATH, "--preset", "@other.ttl", "--out", "@out.wav"},
       "is an LV2 state"},
      {"a VST 2 program file written from an LV2 plug-in",
       {"render", bundle, "--save-preset", "@saved.fxp", "--out", "@out.wav"},
       "give a name ending in .ttl"},
      {"a library program of the LV2 edition",
       {"render", bundle, "--library", "@library", "--library-bank", "Any", "--out", "@out.wav"},
       "works only with Frizzet's VST 2 edition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
      arguments.push_back(argument[0] == '@' ? folder.path(argument.substr(1)) : argument);
    const std::vector<std::string> before = filesIn(folder.path());
    const ToolResult result = tool(arguments);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_EQ(filesIn(folder.path()), before);
  }
}

TEST_F(Lv2Tool, HelpAndManualPageShowTheLv2Forms) {
  const ToolResult help = tool({"render", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"an LV2 bundle folder", "LV2_PATH", "a state file (.ttl", "(.ttl, an LV2 preset)"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
  const std::string manual = readText(FRIZZET_HOST_MANUAL);
  for (const char* text : {"BUNDLE.lv2", "FILE.fxp|FILE.ttl", ".B LV2_PATH", "urn:mossglade:frizzet:perform"})
    EXPECT_NE(manual.find(text), std::string::npos) << text;
}

}  // namespace
