// Pattern compilation of the factory programs, and what selecting a program does to a plug-in
// with the full parameter table: every cell from the program, and one reset before the next block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/DeviceParameters.h"
#include "params/FactoryPrograms.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "plugin/Plugin.h"

using namespace fz;

namespace {

// A row of steps written as letters: O Off, S Start, H Hold; missing letters are Off.
std::vector<float> stepRow(const std::string& letters) {
  std::vector<float> row(kPatternLength, static_cast<float>(StepOff));
  for (size_t s = 0; s < letters.size(); ++s) {
    row[s] = static_cast<float>(letters[s] == 'S' ? StepStart : letters[s] == 'H' ? StepHold : StepOff);
  }
  return row;
}

std::vector<float> rowOf(const std::vector<float>& values, DeviceType device) {
  const auto first = values.begin() + stepIndex(device, 0);
  return std::vector<float>(first, first + kPatternLength);
}

TEST(SetPattern, EventsAfterSilenceBeginWithHoldAndAfterAnotherEventWithStart) {
  struct Case {
    std::string pattern;
    std::string steps;
  };
  const Case cases[] = {
      {"*+*+--*+", "HHSHOOHH"},
      {"*+*+*+*+", "HHSHSHSH"},
      {"*+--*+--", "HHOOHHOO"},
      {"------------*+++----------*+*+*+", "OOOOOOOOOOOOHHHHOOOOOOOOOOHHSHSH"},
      {"**-+*", "HSOHS"},
      {"+", "H"},
      {"-*", "OH"},
      {"", ""},
      {"*", "H"},
      {std::string(64, '-') + "*+", ""},
      {std::string(63, '-') + "**", std::string(63, 'O') + "H"},
  };
  for (const Case& c : cases) {
    std::vector<float> values(kParameterCount, static_cast<float>(StepHold));
    setPattern(values, DeviceType::Retrigger, c.pattern);
    EXPECT_EQ(rowOf(values, DeviceType::Retrigger), stepRow(c.steps)) << '"' << c.pattern << '"';
    EXPECT_EQ(values[stepIndex(DeviceType::Retrigger, 0) - 1], static_cast<float>(StepHold)) << "row before untouched";
    EXPECT_EQ(values[stepIndex(DeviceType::Retrigger, kPatternLength)], static_cast<float>(StepHold))
        << "row after untouched";
  }
}

TEST(SetPattern, ListShorterThanTheTableIsNotWrittenPast) {
  std::vector<float> values(static_cast<size_t>(stepIndex(DeviceType::Shuffler, 10)), 0.0f);
  setPattern(values, DeviceType::Shuffler, "*+++++++++++++++++++++++++++");
  EXPECT_EQ(values.size(), static_cast<size_t>(stepIndex(DeviceType::Shuffler, 10)));
  EXPECT_EQ(values.back(), static_cast<float>(StepHold));
}

TEST(DefaultProgramValues, AreTheTableDefaultsWithEveryPatternOff) {
  ParameterTable table;
  buildParameterTable(table);
  const std::vector<float> values = defaultProgramValues(table);
  ASSERT_EQ(values.size(), static_cast<size_t>(kParameterCount));
  for (int32_t i = 0; i < kParameterCount; ++i) {
    EXPECT_EQ(values[static_cast<size_t>(i)], table.descriptor(i).defaultValue) << "index " << i;
  }
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    EXPECT_EQ(rowOf(values, static_cast<DeviceType>(t)), stepRow("")) << "device " << t;
  }
}

class ProgramHost : public drel::Plugin {
 public:
  ProgramHost() {
    buildParameterTable(parameters);
    programs = buildFactoryPrograms(parameters);
  }
  void reset() noexcept override { ++resets; }
  void process(const drel::ProcessContext& /*context*/) noexcept override {}

  void runBlock() {
    float left[32] = {}, right[32] = {};
    float* buffers[] = {left, right};
    drel::ProcessContext context;
    context.inputs = buffers;
    context.outputs = buffers;
    context.numInputs = 2;
    context.numOutputs = 2;
    context.numSamples = 32;
    Plugin::runBlock(context);
  }

  int resets = 0;
};

TEST(FactoryProgramSelection, ClearsTriggersSelectionAndStatusAndResetsOnceBeforeTheNextBlock) {
  ProgramHost host;
  ASSERT_EQ(host.programList().size(), 12u);
  host.runBlock();
  ASSERT_EQ(host.resets, 0);

  const int32_t changed[] = {param::bank,
                             param::program,
                             param::randScene,
                             param::randPattern,
                             param::mutate,
                             param::clear,
                             param::loaded,
                             param::step,
                             param::active,
                             diceIndex(0),
                             diceIndex(DeviceType::Gater),
                             diceIndex(DeviceType::Shuffler),
                             param::seed};
  for (int32_t index : changed) {
    host.parameters.setNormalized(index, 1.0f);
  }
  host.setProgram(11);
  EXPECT_EQ(host.currentProgramIndex(), 11);
  for (int32_t index : changed) {
    const float expected =
        host.parameters.descriptor(index).toNormalized(host.programList()[11].values[static_cast<size_t>(index)]);
    EXPECT_EQ(host.parameters.normalized(index), expected) << "index " << index;
  }
  EXPECT_EQ(host.parameters.plain(param::seed), 4242.0f);
  EXPECT_EQ(host.parameters.plain(param::program), 1.0f);
  EXPECT_EQ(host.parameters.normalized(param::bank), 0.0f);
  EXPECT_EQ(host.parameters.normalized(param::randScene), 0.0f);
  EXPECT_EQ(host.parameters.normalized(diceIndex(DeviceType::Gater)), 0.0f);
  EXPECT_EQ(host.parameters.normalized(param::loaded), 0.0f);

  EXPECT_EQ(host.resets, 0) << "the reset waits for the audio thread";
  host.runBlock();
  EXPECT_EQ(host.resets, 1);
  host.runBlock();
  EXPECT_EQ(host.resets, 1);
}

}  // namespace
