// The value texts as a pure function of the plain value, the table, the library and the current
// name: the library texts after the scan, the shortening of long texts and the synced time texts
// beyond the lengths the tempo slots reach.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "library/PresetLibrary.h"
#include "library/SelectBank.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "params/ValueDisplay.h"

using namespace fz;

namespace {

class ValueDisplayText : public ::testing::Test {
 protected:
  ValueDisplayText() { buildParameterTable(table); }

  std::optional<std::string> text(int32_t index, float plain, const PresetLibrary* scanned,
                                  std::string_view name = "Frizzet") {
    return parameterDisplayText(index, plain, DisplaySources{table, scanned, name});
  }

  static Bank bank(std::string name, std::vector<std::string> programs) {
    return Bank{std::move(name), "/library/" + name + ".skbnk", std::move(programs)};
  }

  ParameterTable table;
};

TEST_F(ValueDisplayText, BankBeforeAndAfterTheScan) {
  PresetLibrary empty;
  PresetLibrary library;
  library.banks = {bank("Drums / Kick", {"Intro"}), bank(std::string(40, 'b'), {"One"}), bank("Pads", {"A", "B"})};

  EXPECT_EQ(text(param::bank, 0.0f, nullptr), "scanning...");
  EXPECT_EQ(text(param::bank, 0.0f, &empty), "(no Skitter_Presets found)");
  EXPECT_EQ(text(param::bank, 0.0f, &library), "Drums / Kick");
  EXPECT_EQ(text(param::bank, 0.5f, &library), std::string(35, 'b').append("~"));
  EXPECT_EQ(text(param::bank, 0.76f, &library), "Pads");
  EXPECT_EQ(text(param::bank, 1.0f, &library), "Pads");
}

TEST_F(ValueDisplayText, ProgramNamesComeFromTheBankTheBankParameterSelects) {
  PresetLibrary empty;
  PresetLibrary library;
  library.banks = {bank("First", {"Intro", std::string(50, 'p')}), bank("Second", {"Only"})};

  struct Case {
    const char* what;
    float bank;
    float program;
    const PresetLibrary* library;
    const char* text;
  };
  const std::string longProgram = "2  " + std::string(32, 'p') + "~";
  const Case cases[] = {
      {"before the scan", 0.0f, 1.0f, nullptr, "-"},
      {"no banks", 0.0f, 3.0f, &empty, "3"},
      {"first program of the first bank", 0.0f, 1.0f, &library, "1  Intro"},
      {"long program name is shortened", 0.0f, 2.0f, &library, longProgram.c_str()},
      {"beyond the bank's programs", 0.0f, 3.0f, &library, "3"},
      {"second bank", 1.0f, 1.0f, &library, "1  Only"},
      {"second bank has one program", 1.0f, 2.0f, &library, "2"},
      {"Bank value rounds to the second bank", 0.5f, 1.0f, &library, "1  Only"},
      {"program 0", 0.0f, 0.0f, &library, "0"},
  };
  for (const Case& c : cases) {
    table.setPlain(param::bank, c.bank);
    EXPECT_EQ(text(param::program, c.program, c.library), c.text) << c.what;
  }
}

TEST_F(ValueDisplayText, LoadedShowsTheCurrentNameShortened) {
  EXPECT_EQ(text(param::loaded, 0.0f, nullptr), "Frizzet");
  EXPECT_EQ(text(param::loaded, 0.5f, nullptr, std::string(36, 'n')), std::string(36, 'n'));
  EXPECT_EQ(text(param::loaded, 0.5f, nullptr, std::string(37, 'n')), std::string(35, 'n').append("~"));
  EXPECT_EQ(text(param::loaded, 0.5f, nullptr, ""), "");
}

TEST_F(ValueDisplayText, IndicesWithGenericTextsAreNotHandled) {
  const int32_t generic[] = {param::softClip,
                             param::trigger,
                             param::beats,
                             param::divisions,
                             param::loop,
                             param::seed,
                             param::randScene,
                             param::clear,
                             param::active,
                             orderSlotIndex(1),
                             orderSlotIndex(10),
                             deviceBlockIndex(DeviceType::Modulator, block::filter),
                             deviceParameterIndex(DeviceType::TapeStop, 2),
                             deviceParameterIndex(DeviceType::TapeStop, 3),
                             deviceParameterIndex(DeviceType::Lofi, 2),
                             deviceParameterIndex(DeviceType::Distortion, 0),
                             deviceParameterIndex(DeviceType::Shuffler, 0),
                             muteIndex(0),
                             muteIndex(10),
                             diceIndex(0),
                             diceIndex(10),
                             -1,
                             kParameterCount};
  for (int32_t index : generic) {
    EXPECT_EQ(text(index, 0.0f, nullptr), std::nullopt) << "index " << index;
  }
}

TEST(ShortenDisplayText, CutsTextsOf37CharactersOrMore) {
  EXPECT_EQ(shortenDisplayText(""), "");
  EXPECT_EQ(shortenDisplayText(std::string(36, 'a')), std::string(36, 'a'));
  EXPECT_EQ(shortenDisplayText(std::string(37, 'a')), std::string(35, 'a').append("~"));
  EXPECT_EQ(shortenDisplayText(std::string(200, 'a')), std::string(35, 'a').append("~"));
}

TEST(SyncedTimeText, LengthsInBarsForEachTiming) {
  struct Case {
    int32_t timing;
    double bars;
    const char* text;
  };
  const Case cases[] = {
      {TimingFree, 1.0, "1.00 bar"},
      {TimingFree, 2.5, "2.50 bar"},
      {TimingFree, 0.3, "1/3.3"},
      {TimingEven, 1.0, "1 bar"},
      {TimingEven, 1.5, "2 bar"},
      {TimingEven, 2.0, "2 bars"},
      {TimingEven, 0.3, "1/3"},
      {TimingEven, 0.4, "1/3"},
      {TimingEven, 1.0 / 16, "1/16"},
      {TimingTriplet, 2.0 / 3, "1 barT"},
      {TimingTriplet, 4.0 / 3, "2 barsT"},
      {TimingTriplet, 1.0 / 12, "1/8T"},
      {TimingDotted, 1.5, "1 bar."},
      {TimingDotted, 3.0, "2 bars."},
      {TimingDotted, 0.375, "1/4."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(syncedTimeText(c.timing, c.bars), c.text) << "timing " << c.timing << ", " << c.bars << " bars";
  }
}

TEST(BuildingBlockTexts, PercentPanAndShortTime) {
  EXPECT_EQ(percentText(0.333f), "33%");
  EXPECT_EQ(doublePercentText(0.5f), "100%");
  EXPECT_EQ(signedPercentText(0.0f), "-100%");
  EXPECT_EQ(signedPercentText(0.5f), "+0%");
  EXPECT_EQ(signedPercentText(1.0f), "+100%");
  EXPECT_EQ(panText(0.5f), "C");
  EXPECT_EQ(panText(0.497f), "L1");
  EXPECT_EQ(panText(0.498f), "C");
  EXPECT_EQ(panText(0.0f), "L100");
  EXPECT_EQ(panText(1.0f), "R100");
  EXPECT_EQ(shortTimeText(0.0f), "0.1 ms");
  EXPECT_EQ(shortTimeText(0.5f), "10.0 ms");
  EXPECT_EQ(shortTimeText(1.0f), "1.00 s");
}

TEST(SelectBank, NearestPositionOfTheSortedList) {
  PresetLibrary library;
  EXPECT_EQ(selectBank(library, 0.5f), nullptr);
  library.banks.resize(1);
  for (float v : {0.0f, 0.3f, 1.0f}) {
    EXPECT_EQ(selectBank(library, v), &library.banks[0]) << v;
  }
  library.banks.resize(5);
  const struct {
    float v;
    size_t position;
  } cases[] = {{0.0f, 0}, {0.124f, 0}, {0.125f, 1}, {0.5f, 2}, {1.0f, 4}, {-0.3f, 0}, {1.7f, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(selectBank(library, c.v), &library.banks[c.position]) << c.v;
  }
}

}  // namespace
