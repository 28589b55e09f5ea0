// One program of a file turned into plain values: every element with its default text and its
// limits, the device order, the device blocks with choice rounding, the step strings, the Gate
// Steps and the seed; and the same values whatever locale the process has set.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/ProgramParser.h"
#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"

using namespace fz;

namespace {

using fz::testing::element;
using fz::testing::scene;

// Parses a single-program text over a buffer of table defaults.
class ProgramParser : public ::testing::Test {
 protected:
  void SetUp() override { buildParameterTable(table); }

  ProgramValues defaults() const {
    ProgramValues values{};
    for (int32_t k = 0; k < kParameterCount; ++k) values[size_t(k)] = table.descriptor(k).defaultValue;
    return values;
  }

  // The values of the program in text; fails the test when the program has no scene.
  ProgramValues parse(const std::string& text) const {
    ProgramValues values = defaults();
    const ProgramSpan span{0, text.size(), ""};
    EXPECT_TRUE(parseProgram(text, span, values)) << text;
    return values;
  }

  std::vector<float> orderOf(const std::string& deviceOrder) const {
    const ProgramValues values = parse(element("DeviceOrder", deviceOrder) + scene(0, ""));
    return {values.begin() + orderSlotIndex(1), values.begin() + orderSlotIndex(1) + kEffectDeviceCount};
  }

  std::vector<float> rowOf(const std::string& steps) const {
    const ProgramValues values = parse(scene(0, element("Sequencer", element("Sequence3", steps))));
    return {values.begin() + stepIndex(3, 0), values.begin() + stepIndex(3, 0) + kPatternLength};
  }

  ParameterTable table;
};

std::vector<float> padded(std::vector<float> head, size_t length, float fill) {
  head.resize(length, fill);
  return head;
}

TEST_F(ProgramParser, MissingElementsTakeTheirDefaultTexts) {
  const ProgramValues values = parse(scene(0, ""));
  EXPECT_EQ(values[param::trigger], 0.0f) << "Host, although the table's default is Free";
  EXPECT_EQ(values[param::mix], 1.0f);
  EXPECT_EQ(values[param::pan], 0.5f);
  EXPECT_EQ(values[param::volume], 0.5f);
  EXPECT_EQ(values[param::softClip], 0.0f);
  EXPECT_EQ(values[param::seed], 1234.0f);
  const std::vector<float> order(values.begin() + orderSlotIndex(1), values.begin() + orderSlotIndex(11));
  EXPECT_EQ(order, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Without a sequencer element the grid and the rows keep what the buffer held.
  EXPECT_EQ(values[param::beats], 4.0f);
  EXPECT_EQ(values[param::loop], 1.0f);
  EXPECT_EQ(values[deviceBlockIndex(DeviceType::Modulator, block::weight)], 0.5f);
  EXPECT_EQ(values[gateStepIndex(1)], table.descriptor(gateStepIndex(1)).defaultValue);
}

TEST_F(ProgramParser, MasterSectionTriggerAndGridWithTheirLimits) {
  struct Case {
    std::string program;
    int32_t index;
    float value;
  };
  const std::string loopless = element("Sequencer", "");
  const Case cases[] = {
      {element("TriggerMode", "1"), param::trigger, 1.0f},
      {element("TriggerMode", "3"), param::trigger, 2.0f},
      {element("TriggerMode", "-1"), param::trigger, 0.0f},
      {element("MasterMix", "0.25"), param::mix, 0.25f},
      {element("MasterPanning", "1e-1"), param::pan, 0.1f},
      {element("MasterVolume", "1.75"), param::volume, 1.75f},
      {element("MasterVolume", "nan"), param::volume, 0.0f},
      {element("SoftClip", "True"), param::softClip, 1.0f},
      {element("SoftClip", " true"), param::softClip, 0.0f},
      {"<SoftClip value=\"1\">true</SoftClip>", param::softClip, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.program + scene(0, ""))[size_t(c.index)], c.value) << c.program;
  }
  const Case grid[] = {
      {element("NumBeats", "12"), param::beats, 8.0f},
      {element("NumBeats", "0"), param::beats, 1.0f},
      {element("NumBeats", "abc"), param::beats, 1.0f},
      {element("NumBeats", "3"), param::beats, 3.0f},
      {element("NumStepsPerBeat", "1"), param::divisions, 2.0f},
      {element("NumStepsPerBeat", "9"), param::divisions, 8.0f},
      {"", param::loop, 1.0f},
      {element("LoopEnabled", "false"), param::loop, 0.0f},
  };
  for (const Case& c : grid) {
    EXPECT_EQ(parse(scene(0, element("Sequencer", c.program)))[size_t(c.index)], c.value) << c.program;
  }
  EXPECT_EQ(parse(scene(0, loopless))[param::divisions], 4.0f);
}

TEST_F(ProgramParser, DeviceOrderFillsEveryOrderSlot) {
  EXPECT_EQ(orderOf("3,1,2"), (std::vector<float>{2, 0, 1, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(orderOf("0 11 5"), (std::vector<float>{4, 0, 1, 2, 3, 5, 6, 7, 8, 9}));
  EXPECT_EQ(orderOf("3 3"), (std::vector<float>{2, 2, 0, 1, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(orderOf("10.9 1e30 -1e30"), (std::vector<float>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(orderOf("1 1 1 1 1 1 1 1 1 1 1 2"), std::vector<float>(10, 0.0f));
}

TEST_F(ProgramParser, ActiveSceneFallsBackToSceneZero) {
  const std::string scene0 = scene(0, element("Seed", "7"));
  const std::string scene3 = scene(3, element("Seed", "3"));
  EXPECT_EQ(parse(element("ActiveSceneIndex", "3") + scene0)[param::seed], 7.0f);
  EXPECT_EQ(parse(element("ActiveSceneIndex", "3") + scene0 + scene3)[param::seed], 3.0f);

  ProgramValues values = defaults();
  const std::string noScene = element("ActiveSceneIndex", "3") + scene(1, "");
  EXPECT_FALSE(parseProgram(noScene, {0, noScene.size(), ""}, values));
  // A scene element beyond the program's span does not count either.
  const std::string outside = element("Program0", element("Name", "P")) + scene(0, "");
  EXPECT_FALSE(parseProgram(outside, {10, 24, "P"}, values));
}

TEST_F(ProgramParser, DeviceBlocksFromTwentyNumbersPerDevice) {
  // 10 leading numbers, then the Modulator's 14 and 6 unread, then the Tape Stop's first 4 only.
  std::string list = "9 9 9 9 9 9 9 9 9 9 ";
  list += "0.1 1.5 -2 0.3 0.374 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 ";
  list += "7 7 7 7 7 7 ";
  list += "0.2 0.3 0.4 0.5";
  const ProgramValues values = parse(scene(0, element("ParameterValues", list)));
  EXPECT_FLOAT_EQ(values[deviceBlockIndex(DeviceType::Modulator, block::weight)], 0.1f);
  EXPECT_EQ(values[deviceBlockIndex(DeviceType::Modulator, block::mix)], 1.0f) << "limited to 0..1";
  EXPECT_EQ(values[deviceBlockIndex(DeviceType::Modulator, block::pan)], 0.0f);
  EXPECT_EQ(values[deviceBlockIndex(DeviceType::Modulator, block::filter)], 1.0f) << "0.374 * 4 rounds to LP";
  EXPECT_FLOAT_EQ(values[deviceParameterIndex(DeviceType::Modulator, 6)], 1.0f);
  EXPECT_FLOAT_EQ(values[deviceBlockIndex(DeviceType::TapeStop, block::weight)], 0.2f);
  EXPECT_FLOAT_EQ(values[deviceBlockIndex(DeviceType::TapeStop, block::volume)], 0.5f);
  EXPECT_EQ(values[deviceBlockIndex(DeviceType::TapeStop, block::filter)], 0.0f) << "beyond the list: default";
  EXPECT_EQ(values[deviceBlockIndex(DeviceType::Retrigger, block::weight)], 0.5f);

  // Choice slots become choice indices: Tape Stop's Timing (4 choices) and Play Mode.
  std::string choices = "0 0 0 0 0 0 0 0 0 0 ";  // leading
  for (int i = 0; i < 20; ++i) choices += "0 ";  // Modulator
  choices +=
      "0 0 0 0 0 0 0 "
      "0.1 0.2 0.5 0.84";  // Tape Stop: block, slots 0..3
  const ProgramValues tape = parse(scene(0, element("ParameterValues", choices)));
  EXPECT_FLOAT_EQ(tape[deviceParameterIndex(DeviceType::TapeStop, 0)], 0.1f) << "continuous";
  EXPECT_EQ(tape[deviceParameterIndex(DeviceType::TapeStop, 2)], 2.0f) << "0.5 * 3 = 1.5 rounds away from zero";
  EXPECT_EQ(tape[deviceParameterIndex(DeviceType::TapeStop, 3)], 3.0f) << "0.84 * 3 = 2.52";
}

TEST_F(ProgramParser, ThirtyNumbersFillOnlyTheFirstDevice) {
  std::string list;
  for (int i = 0; i < 30; ++i) list += "0.25 ";
  const ProgramValues values = parse(scene(0, element("ParameterValues", list)));
  EXPECT_EQ(values[deviceBlockIndex(DeviceType::Modulator, block::q)], 0.25f);
  EXPECT_EQ(values[deviceParameterIndex(DeviceType::Modulator, 6)], 0.25f);
  EXPECT_EQ(values[deviceBlockIndex(DeviceType::TapeStop, block::weight)], 0.5f);
  EXPECT_EQ(values[deviceBlockIndex(DeviceType::Shuffler, block::mix)], 1.0f);
}

TEST_F(ProgramParser, StepStrings) {
  EXPECT_EQ(rowOf("*++-*+"), padded({2, 2, 2, 0, 2, 2}, 64, 0));
  EXPECT_EQ(rowOf("+*"), padded({2, 1}, 64, 0));
  EXPECT_EQ(rowOf("**x*"), padded({2, 1, 0, 1}, 64, 0)) << "only '-' before '*' makes it a Hold";
  EXPECT_EQ(rowOf(std::string(70, '+')), std::vector<float>(64, 2)) << "bytes past 63 are ignored";
  // Every row is written when the sequencer exists: rows without a string become Off.
  const ProgramValues values = parse(scene(0, element("Sequencer", element("Sequence0", "+"))));
  EXPECT_EQ(values[stepIndex(0, 0)], 2.0f);
  EXPECT_EQ(values[stepIndex(10, 0)], 0.0f);
}

TEST_F(ProgramParser, SeedAndGateSteps) {
  EXPECT_EQ(parse(scene(0, element("Seed", "12345678")))[param::seed], 345678.0f);
  // The same Seed in the 32-bit and the 64-bit build: read as an unsigned 64-bit number.
  EXPECT_EQ(parse(scene(0, element("Seed", "4294967296")))[param::seed], 967296.0f);
  EXPECT_EQ(parse(scene(0, element("Seed", "18446744073709551615")))[param::seed], 551615.0f);

  const ProgramValues values = parse(scene(0, element("GaterVolumeSteps", "0.5, 2, -1")));
  EXPECT_EQ(values[gateStepIndex(0)], 0.5f);
  EXPECT_EQ(values[gateStepIndex(1)], 1.0f);
  EXPECT_EQ(values[gateStepIndex(2)], 0.0f);
  EXPECT_EQ(values[gateStepIndex(3)], table.descriptor(gateStepIndex(3)).defaultValue);
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "0.5 ";
  EXPECT_EQ(parse(scene(0, element("GaterVolumeSteps", twenty)))[gateStepIndex(15)], 0.5f);
}

// A decimal comma in the process's locale must not change a single value. The test set-up
// generates the locale; in CI its absence is a failure, elsewhere the test is skipped.
TEST_F(ProgramParser, ValuesDoNotDependOnTheProcessLocale) {
  fz::testing::TempFolder folder;
  const std::string program =
      element("MasterVolume", "0.5") + element("MasterMix", "0.75") + element("MasterPanning", "2.5e-1") +
      element("DeviceOrder", "2.5,1") +
      scene(0, element("ParameterValues", "0 0 0 0 0 0 0 0 0 0 0.125 0.5") + element("GaterVolumeSteps", "0.3;0.6"));
  const std::string path = folder.write("Comma.skprg", element("Name", "Comma") + program);
  auto load = [&] {
    std::string text;
    EXPECT_TRUE(readBankFile(path, text));
    const std::vector<ProgramSpan> spans = splitBank(text);
    ProgramValues values = defaults();
    EXPECT_EQ(spans.size(), 1u);
    if (!spans.empty()) {
      EXPECT_TRUE(parseProgram(text, spans[0], values));
    }
    return values;
  };
  const ProgramValues inC = load();
  EXPECT_EQ(inC[param::volume], 0.5f);
  EXPECT_EQ(inC[param::pan], 0.25f);

  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    if (std::getenv("CI") != nullptr) FAIL() << "the de_DE.UTF-8 locale is missing (the test set-up makes it)";
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  }
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  const ProgramValues inGerman = load();
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(inGerman, inC);
}

}  // namespace
