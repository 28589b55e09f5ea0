// frizzet-host's --set reads a value as the plug-in shows it, also where the plug-in reads the
// text otherwise (a Q typed as shown is its plain value to the plug-in), while a bare number that
// the plug-in shows in a unit keeps meaning the plain value.

#include <gtest/gtest.h>

#include <string>

#include "tools/frizzet-host/PluginSession.h"
#include "tools/frizzet-host/ToolError.h"

using namespace fz;

namespace {

TEST(TypedValueTool, SetValuesShowWhatWasTyped) {
  auto plugin = tool::loadPlugin(FRIZZET_PLUGIN_PATH);
  tool::preparePlugin(*plugin, 48000.0, 512);
  const tool::ParameterLookup lookup(*plugin);
  struct Case {
    const char* parameter;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"MODq", "1.05", "1.05"},  {"MODq", "4", "4.00"},       {"MODq", "0.5", "0.50"},       {"mix", "0.5", "50%"},
      {"mix", "50%", "50%"},     {"volume", "-6 dB", "50%"},  {"volume", "70", "200%"},      {"DLYs0", "1/16", "1/16"},
      {"DLYs0", "0.75", "1/64"}, {"stLOFI0", "Hold", "Hold"}, {"MODfq", "2 kHz", "2.0 kHz"}, {"seed", "77", "77"},
  };
  for (const Case& c : cases) {
    tool::setFromText(*plugin, lookup, {c.parameter, c.text});
    EXPECT_EQ(plugin->parameterDisplay(lookup.find(c.parameter)), c.shown) << c.parameter << '=' << c.text;
  }
  // A unit the parameter does not show is refused, not read as the number the display comes
  // nearest to; the value stays.
  for (const char* text : {"150 Hz", "632 Hz", "1/8"}) {
    EXPECT_THROW(tool::setFromText(*plugin, lookup, {"volume", text}), tool::BadInput) << text;
    EXPECT_EQ(plugin->parameterDisplay(lookup.find("volume")), "200%") << text;
  }
}

}  // namespace
