// The reader of program and bank files against files built from the published layout, cut short
// at every length.

#include <gtest/gtest.h>

#include "tests/tool/PresetBytes.h"
#include "tools/frizzet-host/PresetFile.h"
#include "tools/frizzet-host/ToolError.h"

using namespace fz;

namespace {

using tool::parsePresetFile;

std::vector<uint8_t> chunkProgram() {
  tooltest::BigEndianBytes body;
  body.text("FPCh").i32(1).text("MgFz").i32(1000).i32(911).padded("Chunky", 28).i32(5).text("state");
  return tooltest::container(body.data());
}

TEST(PresetFile, ReadsEveryFieldOfAProgramWithValues) {
  const tool::PresetFile file =
      parsePresetFile(tooltest::valuesProgram("ABCD", 7, "Values", {0.25f, 1.0f, 0.0f}), "values.fxp");
  ASSERT_FALSE(file.isBank);
  EXPECT_EQ(file.program.uniqueId, tooltest::idOf("ABCD"));
  EXPECT_EQ(file.program.pluginVersion, 7);
  EXPECT_EQ(file.program.name, "Values");
  EXPECT_FALSE(file.program.hasChunk);
  EXPECT_EQ(file.program.parameters, (std::vector<float>{0.25f, 1.0f, 0.0f}));
}

TEST(PresetFile, WritesAProgramByteForByteAsTheLayoutSays) {
  tool::ProgramPreset program;
  program.uniqueId = tooltest::idOf("MgFz");
  program.pluginVersion = 1000;
  program.parameterCount = 911;
  program.name = "Chunky";
  program.hasChunk = true;
  program.chunk = {'s', 't', 'a', 't', 'e'};
  EXPECT_EQ(tool::programFileBytes(program), chunkProgram());
  program.hasChunk = false;
  program.parameters = {0.25f, 1.0f, 0.0f};
  program.uniqueId = tooltest::idOf("ABCD");
  program.pluginVersion = 7;
  program.name = "Values";
  EXPECT_EQ(tool::programFileBytes(program), tooltest::valuesProgram("ABCD", 7, "Values", {0.25f, 1.0f, 0.0f}));
}

TEST(PresetFile, ReadsBanksOfBothKinds) {
  const tool::PresetFile values = parsePresetFile(
      tooltest::valuesBank(
          "ABCD", 3, 1,
          {tooltest::valuesProgram("ABCD", 3, "One", {0.1f}), tooltest::valuesProgram("ABCD", 3, "Two", {0.2f})}),
      "values.fxb");
  ASSERT_TRUE(values.isBank);
  EXPECT_EQ(values.bank.currentProgram, 1);
  ASSERT_EQ(values.bank.programs.size(), 2u);
  EXPECT_EQ(values.bank.programs[1].name, "Two");
  EXPECT_EQ(values.bank.programs[1].parameters, std::vector<float>{0.2f});

  tooltest::BigEndianBytes body;
  body.text("FBCh").i32(1).text("ABCD").i32(3).i32(4).raw(std::vector<uint8_t>(128, 0)).i32(3).text("abc");
  const tool::PresetFile chunk = parsePresetFile(tooltest::container(body.data()), "chunk.fxb");
  ASSERT_TRUE(chunk.isBank);
  EXPECT_TRUE(chunk.bank.hasChunk);
  EXPECT_EQ(chunk.bank.currentProgram, -1);  // version 1 does not say
  EXPECT_EQ(chunk.bank.chunk, (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(PresetFile, EveryCutShortFileIsReportedAsTruncated) {
  const std::vector<std::vector<uint8_t>> files{
      chunkProgram(), tooltest::valuesProgram("ABCD", 1, "Values", {0.5f, 0.5f}),
      tooltest::valuesBank("ABCD", 1, 0, {tooltest::valuesProgram("ABCD", 1, "One", {0.1f})})};
  for (const std::vector<uint8_t>& file : files) {
    for (size_t length = 0; length < file.size(); ++length) {
      SCOPED_TRACE(length);
      try {
        parsePresetFile(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)),
                        "cut.fxp");
        ADD_FAILURE() << "accepted";
      } catch (const tool::BadInput& error) {
        EXPECT_NE(std::string(error.what()).find("cut.fxp is truncated"), std::string::npos) << error.what();
      }
    }
  }
}

TEST(PresetFile, RejectsFilesThatAreNoPresets) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {tooltest::BigEndianBytes().text("RIFF").i32(4).text("WAVE").data(), "is not a VST preset file"},
      {tooltest::container(tooltest::BigEndianBytes().text("XxXx").i32(1).data()), "unknown program kind \"XxXx\""},
      {tooltest::container(tooltest::BigEndianBytes().text("FxCk").i32(1).i32(0).i32(0).i32(-1).data()),
       "negative parameter count"},
  };
  for (const Case& c : cases) {
    try {
      parsePresetFile(c.bytes, "odd.fxp");
      ADD_FAILURE() << "accepted";
    } catch (const tool::BadInput& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
