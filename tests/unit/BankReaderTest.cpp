// Reading bank and program files: number conversions, entities, element search, the program
// list of a bank, and reading files that are not what their name says.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <thread>

#include <unistd.h>

#include "library/BankFile.h"
#include "library/BankText.h"
#include "library/ContentConversion.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"

using namespace fz;

namespace {

using fz::testing::element;

TEST(ContentConversion, IntegersRealsUnsignedAndBooleans) {
  EXPECT_EQ(readInteger("  12abc"), 12);
  EXPECT_EQ(readInteger("-3"), -3);
  EXPECT_EQ(readInteger("+7"), 7);
  EXPECT_EQ(readInteger("letters"), 0);
  EXPECT_EQ(readInteger("99999999999"), INT32_MAX);
  EXPECT_EQ(readInteger("-99999999999"), INT32_MIN);

  EXPECT_FLOAT_EQ(readReal(" 0.5"), 0.5f);
  EXPECT_FLOAT_EQ(readReal("-1.25e1x"), -12.5f);
  EXPECT_FLOAT_EQ(readReal(".5"), 0.5f);
  EXPECT_FLOAT_EQ(readReal("2e"), 2.0f);
  EXPECT_EQ(readReal("0x10"), 0.0f) << "only decimal notation";
  EXPECT_EQ(readReal("nan"), 0.0f);
  EXPECT_EQ(readReal("inf"), 0.0f);
  EXPECT_EQ(readReal("1e999"), 0.0f) << "too large to be finite";
  EXPECT_EQ(readReal("1e39"), 3.40282347e38f) << "finite, beyond the float range";

  EXPECT_EQ(readUnsigned("12345678"), 12345678u);
  EXPECT_EQ(readUnsigned("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(readUnsigned("99999999999999999999999"), UINT64_MAX);
  EXPECT_EQ(readUnsigned("4294967296"), 4294967296u) << "64 bits in every build";

  EXPECT_TRUE(readBoolean("true"));
  EXPECT_TRUE(readBoolean("True"));
  EXPECT_TRUE(readBoolean("TRUE"));
  EXPECT_FALSE(readBoolean(" true"));
  EXPECT_FALSE(readBoolean("1"));
  EXPECT_FALSE(readBoolean("false"));
}

TEST(ContentConversion, NumberListsTakeAnyOtherByteAsSeparator) {
  const std::vector<float> expected = {1.0f, 2.0f, 3.0f};
  EXPECT_EQ(readNumberList("1,2;3"), expected);
  EXPECT_EQ(readNumberList("1 2 3"), expected);
  EXPECT_EQ(readNumberList("[1]x2--3"), (std::vector<float>{1.0f, 2.0f, -3.0f}));
  EXPECT_EQ(readNumberList("1.2.3"), (std::vector<float>{1.2f, 0.3f}));
  EXPECT_EQ(readNumberList("nan 0.5 inf"), (std::vector<float>{0.5f}));
  EXPECT_TRUE(readNumberList("").empty());
}

TEST(BankText, EntitiesAreDecodedOnceFromLeftToRight) {
  struct Case {
    const char* written;
    const char* read;
  };
  const Case cases[] = {
      {"A &amp;lt; B", "A &lt; B"},   {"&amp;amp;", "&amp;"},         {"&lt;&gt;&quot;&apos;&amp;", "<>\"'&"},
      {"&#38; stays", "&#38; stays"}, {"&unknown; &", "&unknown; &"},
  };
  for (const Case& c : cases) {
    std::string text = c.written;
    decodeEntities(text);
    EXPECT_EQ(text, c.read) << c.written;
  }
}

TEST(BankText, ElementsAreFoundByExactTagsInsideTheirRange) {
  const std::string text = "<A><B>1</B></A><B attr=\"x\">2</B><C>3</C><D>open";
  const TextRange whole{0, text.size()};
  EXPECT_EQ(elementText(text, "B", whole, "none"), "1");
  EXPECT_EQ(elementText(text, "C", whole, "none"), "3");
  EXPECT_EQ(elementText(text, "D", whole, "none"), "none") << "no closing tag";
  EXPECT_EQ(elementText(text, "b", whole, "none"), "none") << "case-sensitive";

  const std::optional<TextRange> a = findElement(text, "A", whole);
  ASSERT_TRUE(a);
  EXPECT_EQ(elementText(text, "C", *a, "none"), "none") << "the element lies after the range";
  // The first opening tag is taken even when it belongs to a deeper element.
  EXPECT_EQ(elementText("<X><X>in</X></X>", "X", {0, 16}, ""), "<X>in");
  // A closing tag that starts exactly at the range's end still closes it.
  const std::string tight = "<E>v</E>";
  EXPECT_EQ(elementText(tight, "E", {0, 4}, "none"), "v");
  EXPECT_EQ(elementText(tight, "E", {0, 3}, "none"), "none");
}

TEST(SplitBank, ProgramsInTagOrderWithoutGaps) {
  const std::string text = element("Program2", element("Name", "Two") + "<Scene0/>") +
                           element("Program0", element("Name", "Zero &amp; One")) +
                           element("Program16", element("Name", "never"));
  const std::vector<ProgramSpan> spans = splitBank(text);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].name, "Zero & One");
  EXPECT_EQ(spans[1].name, "Two");
  EXPECT_EQ(text.substr(spans[1].begin, 3), "<Na");
}

// The programs found in one pass over the text are those that a search for each program's tags
// finds: texts put together from tags, near misses and names, read both ways.
TEST(SplitBank, OnePassFindsWhatASearchPerProgramFinds) {
  const auto searched = [](const std::string& text) {
    std::vector<ProgramSpan> spans;
    for (int i = 0; i < 16; ++i) {
      const std::optional<TextRange> program = findElement(text, "Program" + std::to_string(i), {0, text.size()});
      if (program) spans.push_back({program->begin, program->end, elementText(text, "Name", *program, "")});
    }
    return spans;
  };
  const std::vector<std::string> pieces = {"<Program0>",  "</Program0>",  "<Program1>",
                                           "</Program1>", "<Program15>",  "</Program15>",
                                           "<Program10>", "</Program10>", "<Program16>",
                                           "<Program01>", "</Program01>", "<Program",
                                           "</Program",   "<Program1 >",  "<Program100>",
                                           "<Name>",      "</Name>",      "a",
                                           "<",           "</",           ">",
                                           "1",           "<Scene0>"};
  const uint32_t seed = std::random_device{}();
  std::mt19937 random(seed);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 20);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    const std::vector<ProgramSpan> expected = searched(text);
    const std::vector<ProgramSpan> found = splitBank(text);
    if (expected.empty()) continue;  // a text without programs may still be one of its own
    ASSERT_EQ(found.size(), expected.size()) << "seed " << seed << ": " << text;
    for (size_t k = 0; k < found.size(); ++k) {
      ASSERT_EQ(found[k].begin, expected[k].begin) << "seed " << seed << ": " << text;
      ASSERT_EQ(found[k].end, expected[k].end) << "seed " << seed << ": " << text;
      ASSERT_EQ(found[k].name, expected[k].name) << "seed " << seed << ": " << text;
    }
  }
}

TEST(SplitBank, SingleProgramFilesAndTextsWithoutPrograms) {
  const std::vector<ProgramSpan> named = splitBank(element("Name", "Solo") + element("Scene0", ""));
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].name, "Solo");
  EXPECT_EQ(named[0].begin, 0u);

  const std::vector<ProgramSpan> unnamed = splitBank("<Scene1></Scene1>");
  ASSERT_EQ(unnamed.size(), 1u);
  EXPECT_EQ(unnamed[0].name, "Program");

  EXPECT_TRUE(splitBank("<Bank>nothing here</Bank>").empty());
  EXPECT_TRUE(splitBank("").empty());
}

TEST(ReadBankFile, RegularFilesOnly) {
  fz::testing::TempFolder folder;
  const std::string content = std::string("<Program0>\0binary\xff", 18) + std::string(40000, 'x');
  const std::string path = folder.write("Bank.skbnk", content);
  std::string text = "unchanged";
  ASSERT_TRUE(readBankFile(path, text));
  EXPECT_EQ(text, content) << "read whole, byte for byte, across several chunks";

  const std::string empty = folder.write("Empty.skbnk", "");
  EXPECT_TRUE(readBankFile(empty, text));
  EXPECT_TRUE(text.empty());

  text = "unchanged";
  EXPECT_FALSE(readBankFile(folder.path("Missing.skbnk"), text));
  EXPECT_FALSE(readBankFile(folder.makeFolder("Folder.skbnk"), text));
  // A FIFO with a bank's name has no writer: reading it must neither block nor succeed.
  EXPECT_FALSE(readBankFile(folder.makeFifo("Pipe.skbnk"), text));
  EXPECT_EQ(text, "unchanged");
}

// Files beyond the largest bank are refused like unreadable ones, without reading them whole: a
// sparse file of 3 GB costs neither its size in memory nor the time to read it.
TEST(ReadBankFile, FilesLargerThanTheLimitAreUnreadable) {
  fz::testing::TempFolder folder;
  struct Case {
    const char* name;
    uint64_t size;
    bool read;
  };
  const Case cases[] = {{"Limit.skbnk", kMaxBankFileSize, true},
                        {"Over.skbnk", kMaxBankFileSize + 1, false},
                        {"Huge.skbnk", uint64_t{3} << 30, false}};
  for (const Case& c : cases) {
    const std::string path = folder.write(c.name, "<Program0><Scene0></Scene0></Program0>");
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.size)), 0) << c.name;
    std::string text = "unchanged";
    EXPECT_EQ(readBankFile(path, text), c.read) << c.name;
    EXPECT_EQ(text.size(), c.read ? c.size : 9u) << c.name;
  }
}

}  // namespace
