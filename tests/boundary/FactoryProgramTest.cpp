// The twelve factory programs through effSetProgram of the built plug-in: their names, the
// compiled step patterns and settings of each (read back as plain values from the state chunk),
// and what a selection does to the Bank and Program selection, the triggers and the status values.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChunkBytes.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

constexpr int32_t kParameterCount = 911;
constexpr int32_t kBeats = 5;
constexpr int32_t kDivisions = 6;

enum Device { RND, MOD, TAPE, RTRG, REV, STRCH, LOFI, DIST, GATE, DLY, SHUF };

// A step row written as letters, one per step from step 0: O Off, S Start, H Hold; the rest is Off.
struct Row {
  Device device;
  const char* steps;
};

struct Setting {
  int32_t index;
  float plain;
};

struct ExpectedProgram {
  const char* name;
  float beats;
  float divisions;
  std::vector<Row> rows;
  std::vector<Setting> settings;
};

const ExpectedProgram kPrograms[] = {
    {"Bubblegum Stutter",
     8,
     4,
     {{RTRG, "OOOOOOOOOOOOHHHHOOOOOOOOOOHHSHSH"},
      {REV, "OOOOOOOOHHHHOOOOOOOOOOOOOOOOOOOO"},
      {TAPE, "OOOOOOOOOOOOOOOOOOOOOOOOHHHHHHHH"}},
     {{65, 0.33f}, {66, 0.5f}, {67, 0.4f}}},
    {"Y2K Tapestop",
     8,
     4,
     {{TAPE, "OOOOOOOOOOOOHHHHOOOOOOOOOOHHHHHH"}, {LOFI, "HHHHHHHHHHHHOOOOOOOOOOOOHHHHHHHH"}},
     {{50, 0.45f}, {51, 0.2f}, {106, 0.62f}, {107, 0.5f}, {100, 0.6f}}},
    {"Digicore Dice",
     8,
     4,
     {{RND, "HHSHSHSHOOOOOOOOHHSHSHSHSHSHSHSH"}},
     {{8, 777.0f}, {155, 1.0f}, {141, 0.0f}, {57, 0.9f}, {71, 0.6f}, {29, 0.2f}}},
    {"Glossy Gate",
     8,
     4,
     {{GATE, "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH"}},
     {{134, 0.15f},
      {135, 0.4f},
      {137, 1.0f},
      {169, 1.0f},
      {170, 0.0f},
      {171, 1.0f},
      {172, 0.3f},
      {173, 1.0f},
      {174, 0.0f},
      {175, 0.8f},
      {176, 0.0f},
      {177, 1.0f},
      {178, 0.0f},
      {179, 1.0f},
      {180, 0.3f},
      {181, 1.0f},
      {182, 0.6f},
      {183, 0.2f},
      {184, 1.0f}}},
    {"Nightcore Chop",
     8,
     4,
     {{SHUF, "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH"}},
     {{162, 1.0f}, {163, 0.5f}, {164, 0.33f}, {165, 0.6f}, {166, 0.7f}, {167, 0.35f}, {168, 0.15f}}},
    {"Frizz Crush",
     8,
     4,
     {{LOFI, "HHHHOOOOHHHHOOOOHHHHOOOOHHHHHHHH"}, {DIST, "OOOOHHOOOOOOHHOOOOOOOOOOOOHHHHHH"}},
     {{106, 0.4f}, {107, 0.25f}, {120, 2.0f}, {121, 0.45f}}},
    {"Sparkle Delay",
     8,
     4,
     {{DLY, "HHOOOOOOHHOOOOOOHHOOOOOOHHHHHHHH"}, {REV, "OOOOOOOOOOOOOOOOOOOOOOOOOOHHHHHH"}},
     {{148, 0.333f}, {149, 3.0f}, {152, 0.8f}, {153, 0.55f}, {145, 3.0f}, {146, 0.7f}}},
    {"Hyper Roll Build",
     8,
     4,
     {{RTRG, "OOOOOOOOOOOOOOOOHHHHHHHHHHHHHHHH"}},
     {{61, 2.0f}, {62, 0.35f}, {65, 0.17f}, {66, 0.67f}, {67, 0.0f}, {68, 0.1f}}},
    {"Vapor Reverse",
     8,
     4,
     {{REV, "HHHHHHHHOOOOOOOOHHHHHHHHHHHHHHHH"}, {DLY, "HHHHHHHHOOOOOOOOHHHHHHHHHHHHHHHH"}},
     {{78, 0.0f}, {80, 0.3f}, {148, 0.375f}, {152, 0.4f}, {153, 0.6f}}},
    {"Chipmunk Grain",
     8,
     4,
     {{STRCH, "HHHHHHHHOOOOOOOOHHHHHHHHOOOOOOOO"}, {MOD, "OOOOOOOOHHHHOOOOHHHHOOOOOOOOOOOO"}},
     {{98, 0.3f}, {92, 0.4f}, {93, 0.3f}, {36, 0.55f}, {38, 0.2f}}},
    {"8-Bit Stutter",
     4,
     8,
     {{RTRG, "HHSHSHSHOOOOOOOOHHHHSHHHOOOOOOOO"}, {LOFI, "OOOOOOOOHHHHHHHHOOOOOOOOHHHHHHHH"}},
     {{106, 0.55f}, {107, 0.33f}, {65, 0.33f}, {66, 0.5f}}},
    {"Chaos Candy (8 beats)",
     8,
     4,
     {{RND, "HHOOHHOOHHSHOOHHSHOOHHOOHHSHSHSH"}},
     {{8, 4242.0f}, {43, 0.4f}, {85, 0.5f}, {141, 0.1f}}},
};

int32_t stepIndex(Device device, int32_t step) { return 207 + device * 64 + step; }

float stepValue(char letter) { return letter == 'S' ? 1.0f : letter == 'H' ? 2.0f : 0.0f; }

// Every plain value a program should leave, on top of the table defaults.
std::vector<float> expectedValues(const std::vector<float>& defaults, const ExpectedProgram& program) {
  std::vector<float> values = defaults;
  values[kBeats] = program.beats;
  values[kDivisions] = program.divisions;
  for (const Row& row : program.rows) {
    for (int32_t s = 0; row.steps[s] != '\0'; ++s)
      values[static_cast<size_t>(stepIndex(row.device, s))] = stepValue(row.steps[s]);
  }
  for (const Setting& setting : program.settings) values[static_cast<size_t>(setting.index)] = setting.plain;
  return values;
}

class FactoryPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_EQ(plugin->numParams(), kParameterCount);
  }

  std::vector<float> plainValues() {
    std::vector<float> values;
    for (const fz::testing::Entry& entry : fz::testing::parse(plugin->getChunk()).entries)
      values.push_back(entry.plain);
    return values;
  }

  std::unique_ptr<vsthost::LoadedPlugin> plugin;
};

TEST_F(FactoryPrograms, TwelveNamedPrograms) {
  ASSERT_EQ(plugin->numPrograms(), 12);
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(plugin->programNameIndexed(i), kPrograms[i].name) << i;
  EXPECT_EQ(plugin->programNameIndexed(11), "Chaos Candy (8 beats)");
  // Construction applies no program.
  EXPECT_EQ(plugin->getProgram(), 0);
  EXPECT_EQ(plugin->getParameter(kBeats), 3.0f / 7.0f);
}

TEST_F(FactoryPrograms, EachProgramSetsItsPatternsAndSettingsOverTheDefaults) {
  const std::vector<float> defaults = plainValues();
  ASSERT_EQ(defaults.size(), static_cast<size_t>(kParameterCount));
  for (int32_t p = 0; p < 12; ++p) {
    // Something for the selection to undo: the library selection, the triggers (below the level
    // at which the worker would fire them), the status values, the seed and a few device settings.
    const std::pair<int32_t, float> disturbances[] = {
        {9, 0.7f},   {10, 0.5f},  {11, 0.4f},  {12, 0.4f},  {13, 0.4f},  {14, 0.4f}, {16, 0.3f},
        {17, 0.4f},  {18, 0.9f},  {8, 0.9f},   {196, 0.4f}, {206, 0.4f}, {0, 0.1f},  {19, 1.0f},
        {185, 1.0f}, {270, 1.0f}, {910, 1.0f}, {65, 0.9f},  {169, 0.1f},
    };
    for (const auto& [index, normalized] : disturbances) plugin->setParameter(index, normalized);

    plugin->setProgram(p);
    EXPECT_EQ(plugin->getProgram(), p);
    EXPECT_EQ(plugin->programName(), kPrograms[p].name);
    const std::vector<float> expected = expectedValues(defaults, kPrograms[p]);
    const std::vector<float> actual = plainValues();
    ASSERT_EQ(actual.size(), expected.size());
    for (int32_t i = 0; i < kParameterCount; ++i) {
      EXPECT_EQ(actual[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
          << kPrograms[p].name << ", parameter " << i << " (" << plugin->parameterName(i) << ")";
    }
    EXPECT_EQ(plugin->parameterDisplay(16), "Frizzet") << "a factory program keeps the current name";
  }
}

TEST_F(FactoryPrograms, SelectedProgramsShowTheirChoicesAndGrid) {
  struct Case {
    int32_t program;
    int32_t index;
    const char* text;
  };
  const Case cases[] = {
      {4, 162, "Even"},     {6, 149, "Dotted"}, {6, 145, "BP"},        {7, 61, "HP"},
      {5, 120, "Fold"},     {10, kBeats, "4"},  {10, kDivisions, "8"}, {0, kBeats, "8"},
      {0, kDivisions, "4"}, {2, 8, "777"},      {11, 8, "4242"},       {0, 8, "1234"},
  };
  for (const Case& c : cases) {
    plugin->setProgram(c.program);
    EXPECT_EQ(plugin->parameterDisplay(c.index), c.text) << "program " << c.program << ", parameter " << c.index;
  }
}

TEST_F(FactoryPrograms, IndicesOutsideTheListAreIgnored) {
  plugin->setProgram(3);
  const std::vector<float> before = plainValues();
  for (int32_t index : {-1, 12, 1000}) {
    plugin->setProgram(index);
    EXPECT_EQ(plugin->getProgram(), 3);
  }
  EXPECT_EQ(plainValues(), before);
}

}  // namespace
