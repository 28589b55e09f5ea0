// frizzet-host info describes what a user needs to set each parameter: its range as the value
// texts at both ends, its choices, its default, its unit and whether a host may automate it, in
// the JSON for scripts and in the text for people; for Frizzet and for a peer plug-in.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

struct Expected {
  const char* plugin;
  int index;
  const char* name;
  const char* minimum;
  const char* maximum;
  const char* defaultDisplay;
  const char* unit;
  std::vector<std::string> choices;
  bool automatable;
  const char* textLine;  // what the text form shows after the current value
};

const std::vector<Expected> kExpected{
    {FRIZZET_PLUGIN_PATH, 0, "Volume", "0%", "200%", "100%", "%", {}, true, "[0% .. 200%, default 100%, unit %]"},
    {FRIZZET_PLUGIN_PATH,
     3,
     "Soft Clip",
     "Off",
     "On",
     "Off",
     "",
     {"Off", "On"},
     true,
     "[choices Off | On, default Off]"},
    {FRIZZET_PLUGIN_PATH,
     4,
     "Trigger",
     "Host",
     "Free",
     "Free",
     "",
     {"Host", "Gate", "Latch", "Free"},
     true,
     "[choices Host | Gate | Latch | Free, default Free]"},
    {FRIZZET_PLUGIN_PATH, 5, "Beats", "1", "8", "4", "", {}, true, "[1 .. 8, default 4]"},
    {FRIZZET_PLUGIN_PATH,
     16,
     "Loaded",
     "Frizzet",
     "Frizzet",
     "Frizzet",
     "",
     {},
     false,
     "[Frizzet .. Frizzet, default Frizzet, not automatable]"},
    {FRIZZET_PLUGIN_PATH,
     34,
     "Modulator Cutoff",
     "20 Hz",
     "20.0 kHz",
     "632 Hz",
     "Hz, kHz",
     {},
     true,
     "[20 Hz .. 20.0 kHz, default 632 Hz, unit Hz, kHz]"},
    {FRIZZET_PLUGIN_PATH,
     148,
     "Delay Time",
     "1/2",
     "1/128",
     "1/8",
     "bar",
     {},
     true,
     "[1/2 .. 1/128, default 1/8, unit bar]"},
    {FRIZZET_PLUGIN_PATH,
     250,
     "RND 44",
     "Off",
     "Hold",
     "Off",
     "",
     {"Off", "Start", "Hold"},
     true,
     "[choices Off | Start | Hold, default Off]"},
    {"/usr/lib/vst/MaBitcrush-vst.so",
     0,
     "resolution",
     "1.000000 bits",
     "16.000000 bits",
     "6.000000 bits",
     "bits",
     {},
     true,
     "[1.000000 bits .. 16.000000 bits, default 6.000000 bits, unit bits]"},
};

TEST(Info, DescribesTheRangeChoicesDefaultUnitAndAutomationOfEveryParameter) {
  fz::testing::TempFolder folder;
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(std::string(e.plugin) + " " + e.name);
    const tooltest::ToolResult json = tooltest::runTool({"info", e.plugin, "--json"}, folder.path());
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json parameter = nlohmann::json::parse(json.out)["parameters"][e.index];
    EXPECT_EQ(parameter["name"], e.name);
    EXPECT_EQ(parameter["minimum"], e.minimum);
    EXPECT_EQ(parameter["maximum"], e.maximum);
    EXPECT_EQ(parameter["default"]["display"], e.defaultDisplay);
    EXPECT_EQ(parameter["unit"], e.unit);
    EXPECT_EQ(parameter["choices"].get<std::vector<std::string>>(), e.choices);
    EXPECT_EQ(parameter["automatable"], e.automatable);

    const tooltest::ToolResult text = tooltest::runTool({"info", e.plugin}, folder.path());
    char start[16];
    std::snprintf(start, sizeof start, "\n  %4d  ", e.index);
    const size_t begin = text.out.find(start);
    ASSERT_NE(begin, std::string::npos) << text.out;
    const std::string line = text.out.substr(begin + 1, text.out.find('\n', begin + 1) - begin - 1);
    EXPECT_NE(line.find(e.name), std::string::npos) << line;
    EXPECT_NE(line.find(std::string(" ") + e.textLine), std::string::npos) << line;
  }
}

}  // namespace
