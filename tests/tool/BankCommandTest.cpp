// frizzet-host bank writes Frizzet's programs as a bank file that the plug-in's own library
// reader reads back to the same values, for factory programs, program files and values set on
// the command line; bad command lines are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "library/BankFile.h"
#include "library/ProgramParser.h"
#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "tests/support/TempFolder.h"
#include "tests/tool/ToolRun.h"
#include "tools/frizzet-host/ParameterLookup.h"
#include "tools/frizzet-host/PluginSession.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

// The plain values of the plug-in in a state, as the tool's state options set it.
ProgramValues valuesOf(tool::StateOptions state) {
  tool::readStateFiles(state);
  auto plugin = tool::loadPlugin(FRIZZET_PLUGIN_PATH);
  tool::preparePlugin(*plugin, 48000.0, 512);
  const tool::ParameterLookup lookup(*plugin);
  tool::applyState(*plugin, state, lookup);
  ParameterTable table;
  buildParameterTable(table);
  ProgramValues values{};
  for (int32_t i = 0; i < kParameterCount; ++i)
    values[static_cast<size_t>(i)] = table.descriptor(i).fromNormalized(plugin->getParameter(i));
  return values;
}

// What the format gives back for a value: a Free trigger as Latch, a Start that opens a run of
// steps as Hold.
float asStored(const ProgramValues& values, int32_t index) {
  const float value = values[static_cast<size_t>(index)];
  if (index == param::trigger) return std::min(value, static_cast<float>(TriggerLatch));
  if (index >= stepIndex(0, 0) && index < stepIndex(kDeviceTypeCount, 0) && value == static_cast<float>(StepStart)) {
    const int32_t s = (index - stepIndex(0, 0)) % kPatternLength;
    if (s == 0 || values[static_cast<size_t>(index - 1)] == static_cast<float>(StepOff))
      return static_cast<float>(StepHold);
  }
  return value;
}

// Every parameter a bank program carries.
std::vector<int32_t> storedIndices() {
  std::vector<int32_t> indices{param::volume, param::mix,       param::pan,  param::softClip, param::trigger,
                               param::beats,  param::divisions, param::loop, param::seed};
  for (int32_t n = 1; n <= kEffectDeviceCount; ++n) indices.push_back(orderSlotIndex(n));
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d)
    for (int32_t c = 0; c < kDeviceBlockSize; ++c) indices.push_back(deviceBlockIndex(d, c));
  for (int32_t k = 0; k < kGateStepCount; ++k) indices.push_back(gateStepIndex(k));
  for (int32_t t = 0; t < kDeviceTypeCount; ++t)
    for (int32_t s = 0; s < kPatternLength; ++s) indices.push_back(stepIndex(t, s));
  return indices;
}

TEST(BankCommand, TheLibraryReaderReadsBackTheValuesOfEveryProgram) {
  fz::testing::TempFolder folder;
  const std::string preset = folder.path("saved.fxp");
  // A program file of a factory program with values changed, as a user saves one.
  const tooltest::ToolResult saved = tooltest::runTool(
      {"render", FRIZZET_PLUGIN_PATH, "--quiet", "--seconds", "0.1", "--program", "Sparkle Delay", "--set", "mix=0.3",
       "--set", "stLOFI5=Start", "--set", "beats=6", "--set", "DLYs0=0.75", "--save-preset", preset},
      folder.path());
  ASSERT_EQ(saved.status, 0) << saved.err;
  const std::vector<std::string> sets{"seed=4321", "volume=0.7", "trigger=Gate", "GATEs3=5"};
  std::vector<std::string> arguments{
      "bank",      FRIZZET_PLUGIN_PATH,    "--out", folder.path("Mine.skbnk"), "--program", "4", "--preset", preset,
      "--program", "Chaos Candy (8 beats)"};
  for (const std::string& set : sets) arguments.insert(arguments.end(), {"--set", set});
  const tooltest::ToolResult written = tooltest::runTool(arguments, folder.path());
  ASSERT_EQ(written.status, 0) << written.err;

  struct Expected {
    const char* name;
    tool::StateOptions state;
  };
  std::vector<Expected> expected{{"Glossy Gate", {}}, {"Sparkle Delay", {}}, {"Chaos Candy (8 beats)", {}}};
  expected[0].state.program = "4";
  expected[1].state.preset = preset;
  expected[2].state.program = "12";
  std::string text;
  ASSERT_TRUE(readBankFile(folder.path("Mine.skbnk"), text));
  const std::vector<ProgramSpan> spans = splitBank(text);
  ASSERT_EQ(spans.size(), expected.size());
  for (size_t p = 0; p < spans.size(); ++p) {
    SCOPED_TRACE(expected[p].name);
    EXPECT_EQ(spans[p].name, expected[p].name);
    expected[p].state.sets = sets;
    const ProgramValues values = valuesOf(expected[p].state);
    ProgramValues read;
    read.fill(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(parseProgram(text, spans[p], read));
    for (const int32_t index : storedIndices()) {
      SCOPED_TRACE(index);
      EXPECT_EQ(read[static_cast<size_t>(index)], asStored(values, index));
    }
  }
}

TEST(BankCommand, RefusesWhatNoBankHolds) {
  struct Case {
    std::vector<std::string> options;  // after "bank PLUGIN --out FILE"
    const char* message;
  };
  std::vector<std::string> seventeen;
  for (int i = 0; i < 17; ++i) seventeen.insert(seventeen.end(), {"--program", "1"});
  const std::vector<Case> cases{
      {{}, "a bank needs programs: give --program or --preset"},
      {seventeen, "a bank holds at most 16 programs, not 17"},
      {{"--program", "13"}, "program 13 is out of range"},
      {{"--program", "1", "--set", "volum=1"}, "unknown parameter \"volum\""},
      {{"--preset", "/dev/zero"}, "larger than 64 MiB"},
  };
  fz::testing::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments{"bank", FRIZZET_PLUGIN_PATH, "--out", folder.path("bank.skbnk")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const tooltest::ToolResult result = tooltest::runTool(arguments, folder.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path("bank.skbnk")));
  }
}

}  // namespace
