// All 911 parameters as the host sees them through the built plug-in: names and property records,
// the automatable flags, the normalized defaults, the ids, plain defaults and ranges in the state
// chunk, the choice names through effString2Parameter, and the value mapping at its edges.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ChunkBytes.h"
#include "tools/vsthost/VstHost.h"
#include "vst2/Vst2.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

constexpr int32_t kParameterCount = 911;

enum class Kind { Continuous, Integer, Toggle, Choice };

struct Expected {
  std::string id;
  std::string name;
  Kind kind = Kind::Continuous;
  float min = 0.0f;
  float max = 1.0f;
  float plainDefault = 0.0f;
  bool automatable = true;
  std::vector<std::string> choices;

  float normalizedDefault() const {
    switch (kind) {
      case Kind::Choice: return plainDefault / static_cast<float>(choices.size() - 1);
      case Kind::Toggle: return plainDefault;
      default: return (plainDefault - min) / (max - min);
    }
  }
};

Expected continuous(std::string id, std::string name, float plainDefault) {
  return {std::move(id), std::move(name), Kind::Continuous, 0.0f, 1.0f, plainDefault, true, {}};
}
Expected integer(std::string id, std::string name, float min, float max, float plainDefault) {
  return {std::move(id), std::move(name), Kind::Integer, min, max, plainDefault, true, {}};
}
Expected toggle(std::string id, std::string name, float plainDefault) {
  return {std::move(id), std::move(name), Kind::Toggle, 0.0f, 1.0f, plainDefault, true, {}};
}
Expected choice(std::string id, std::string name, std::vector<std::string> choices, int defaultIndex) {
  const float max = static_cast<float>(choices.size() - 1);
  return {std::move(id), std::move(name),   Kind::Choice, 0.0f, max, static_cast<float>(defaultIndex),
          true,          std::move(choices)};
}

const char* const kTags[] = {"RND", "MOD", "TAPE", "RTRG", "REV", "STRCH", "LOFI", "DIST", "GATE", "DLY", "SHUF"};
const std::vector<std::string> kDevices = {"Modulator", "Tape Stop",  "Retrigger", "Reverser", "Stretcher",
                                           "Lofi",      "Distortion", "Gater",     "Delay",    "Shuffler"};

const char* const kSlotNames[10][7] = {
    {"Freq", "Depth", "Osc Vol", "FM Depth", "FM Attack", "FM Release", "Spread"},
    {"Slow Down", "Speed Up", "Timing", "Play Mode", "", "", ""},
    {"Timing", "Start Speed", "End Speed", "Transition", "Decay", "", ""},
    {"Time", "Timing", "Point A", "Point B", "", "", ""},
    {"Speed", "Grain", "Smoothing", "GM Depth", "GM Attack", "GM Release", "Jitter"},
    {"Rate", "Bits", "Lofi Mode", "FM Depth", "FM Attack", "FM Release", ""},
    {"Dist Mode", "Drive", "Tone", "Wet", "Dry", "", ""},
    {"Smoothing", "Step Time", "Timing", "Steps", "", "", ""},
    {"Time", "Timing", "Slew", "Spread", "Send", "Feedback", "Return"},
    {"Timing", "Min Time", "Max Time", "Range", "Shuffle", "Repeat", "Reverse"},
};

const float kSlotDefaults[10][7] = {
    {0.088f, 1.0f, 0.0f, 0.5f, 0.008f, 0.098f, 0.5f},  {0.5f, 0.0f, 0.333f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.333f, 0.667f, 0.333f, 0.5f, 0.0f, 0.0f, 0.0f},  {0.5f, 0.333f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {0.25f, 0.242f, 0.5f, 0.5f, 0.008f, 0.098f, 0.0f}, {0.852f, 0.583f, 0.0f, 0.5f, 0.008f, 0.098f, 0.0f},
    {0.0f, 0.2f, 0.5f, 0.75f, 0.0f, 0.0f, 0.0f},       {0.05f, 0.5f, 0.333f, 0.429f, 0.0f, 0.0f, 0.0f},
    {0.333f, 0.333f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f},    {0.333f, 0.333f, 0.0f, 1.0f, 0.143f, 0.0f, 0.0f},
};

// The choice slots of the device blocks, by device 1..10 and slot k.
struct ChoiceSlot {
  int device;
  int slot;
  std::vector<std::string> choices;
  int defaultIndex;
};

const std::vector<std::string> kTiming = {"Free", "Even", "Triplet", "Dotted"};
const ChoiceSlot kChoiceSlots[] = {
    {2, 2, kTiming, 1},
    {2, 3, {"Stop/Start", "Stop", "Start/Stop", "Start"}, 0},
    {3, 0, kTiming, 1},
    {4, 1, kTiming, 1},
    {6, 2, {"Signed", "Unsigned"}, 0},
    {7, 0, {"Razor", "Shape", "Fold", "Shift"}, 0},
    {8, 2, kTiming, 1},
    {9, 1, kTiming, 1},
    {10, 0, kTiming, 1},
};

const float kGateStepDefaults[16] = {1.0f, 0.2f, 0.7f, 0.2f, 1.0f, 0.2f, 0.7f, 0.4f,
                                     1.0f, 0.2f, 0.7f, 0.2f, 1.0f, 0.5f, 0.8f, 0.3f};

std::vector<Expected> expectedTable() {
  std::vector<Expected> table = {
      continuous("volume", "Volume", 0.5f),
      continuous("mix", "Mix", 1.0f),
      continuous("pan", "Pan", 0.5f),
      toggle("softclip", "Soft Clip", 0.0f),
      choice("trigger", "Trigger", {"Host", "Gate", "Latch", "Free"}, 3),
      integer("beats", "Beats", 1, 8, 4),
      integer("divs", "Divisions", 2, 8, 4),
      toggle("loop", "Loop", 1.0f),
      integer("seed", "Seed", 0, 999999, 1234),
      continuous("bank", "Bank", 0.0f),
      integer("program", "Program", 1, 16, 1),
      toggle("randscene", "Rand Scene", 0.0f),
      toggle("randpat", "Rand Pattern", 0.0f),
      toggle("mutate", "Mutate", 0.0f),
      toggle("clear", "Clear", 0.0f),
      continuous("swing", "Swing", 0.0f),
      continuous("loaded", "Loaded", 0.0f),
      continuous("step", "Step", 0.0f),
      continuous("active", "Active", 0.0f),
  };
  for (int index : {16, 17, 18}) table[static_cast<size_t>(index)].automatable = false;

  for (int n = 1; n <= 10; ++n) {
    table.push_back(choice("order" + std::to_string(n), "Order " + std::to_string(n), kDevices, n - 1));
  }
  for (int d = 1; d <= 10; ++d) {
    const std::string tag = kTags[d];
    const std::string device = kDevices[static_cast<size_t>(d - 1)];
    table.push_back(continuous(tag + "w", device + " Weight", 0.5f));
    table.push_back(continuous(tag + "mix", device + " Mix", 1.0f));
    table.push_back(continuous(tag + "pan", device + " Pan", 0.5f));
    table.push_back(continuous(tag + "vol", device + " Volume", 0.5f));
    table.push_back(choice(tag + "ft", device + " Filter", {"Off", "LP", "HP", "BP", "BS"}, 0));
    table.push_back(continuous(tag + "fq", device + " Cutoff", 0.5f));
    table.push_back(continuous(tag + "q", device + " Q", 0.2f));
    for (int k = 0; k < 7; ++k) {
      std::string slotName = kSlotNames[d - 1][k];
      if (slotName.empty()) slotName = "Slot " + std::to_string(k + 1);
      const std::string id = tag + "s" + std::to_string(k);
      table.push_back(continuous(id, device + " " + slotName, kSlotDefaults[d - 1][k]));
      for (const ChoiceSlot& slot : kChoiceSlots) {
        if (slot.device == d && slot.slot == k) {
          table.back() = choice(id, device + " " + slotName, slot.choices, slot.defaultIndex);
        }
      }
    }
  }
  for (int k = 0; k < 16; ++k) {
    table.push_back(
        continuous("gstep" + std::to_string(k), "Gate Step " + std::to_string(k + 1), kGateStepDefaults[k]));
  }
  for (const char* tag : kTags) table.push_back(toggle(std::string("mute") + tag, std::string("Mute ") + tag, 0.0f));
  for (const char* tag : kTags) table.push_back(toggle(std::string("lrand") + tag, std::string("Dice ") + tag, 0.0f));
  for (const char* tag : kTags) {
    for (int s = 0; s < 64; ++s) {
      Expected step =
          integer(std::string("st") + tag + std::to_string(s), std::string(tag) + " " + std::to_string(s + 1), 0, 2, 0);
      table.push_back(step);
    }
  }
  return table;
}

// The library worker acts on these by itself (Bank and Program selection, the triggers, the
// status values and the Dice triggers), so tests that sweep every cell leave them alone.
bool workerTouches(int32_t index) {
  return (index >= 9 && index <= 14) || (index >= 16 && index <= 18) || (index >= 196 && index <= 206);
}

class ParameterTable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_EQ(plugin->numParams(), kParameterCount);
  }

  std::vector<fz::testing::Entry> entries() { return fz::testing::parse(plugin->getChunk()).entries; }

  std::unique_ptr<vsthost::LoadedPlugin> plugin;
  const std::vector<Expected> expected = expectedTable();
};

TEST_F(ParameterTable, ExpectationsMatchTheLayoutAnchors) {
  // Hand-picked rows, so a slip shared by the generator above and the plug-in still shows.
  struct Anchor {
    int32_t index;
    const char* id;
    const char* name;
  };
  const Anchor anchors[] = {
      {18, "active", "Active"},          {19, "order1", "Order 1"},          {28, "order10", "Order 10"},
      {29, "MODw", "Modulator Weight"},  {36, "MODs0", "Modulator Freq"},    {40, "MODs4", "Modulator FM Attack"},
      {43, "TAPEw", "Tape Stop Weight"}, {54, "TAPEs4", "Tape Stop Slot 5"}, {168, "SHUFs6", "Shuffler Reverse"},
      {169, "gstep0", "Gate Step 1"},    {184, "gstep15", "Gate Step 16"},   {185, "muteRND", "Mute RND"},
      {195, "muteSHUF", "Mute SHUF"},    {196, "lrandRND", "Dice RND"},      {206, "lrandSHUF", "Dice SHUF"},
      {207, "stRND0", "RND 1"},          {271, "stMOD0", "MOD 1"},           {910, "stSHUF63", "SHUF 64"},
  };
  ASSERT_EQ(expected.size(), static_cast<size_t>(kParameterCount));
  const std::vector<fz::testing::Entry> chunk = entries();
  for (const Anchor& a : anchors) {
    EXPECT_EQ(expected[static_cast<size_t>(a.index)].id, a.id) << a.index;
    EXPECT_EQ(chunk[static_cast<size_t>(a.index)].id, a.id) << a.index;
    EXPECT_EQ(plugin->parameterName(a.index), a.name) << a.index;
  }
}

TEST_F(ParameterTable, NamesPropertiesAndAutomatableFlags) {
  for (int32_t i = 0; i < kParameterCount; ++i) {
    const Expected& e = expected[static_cast<size_t>(i)];
    EXPECT_EQ(plugin->parameterName(i), e.name) << i;
    EXPECT_EQ(plugin->parameterLabel(i), "") << i;
    EXPECT_EQ(plugin->dispatch(vst::effCanBeAutomated, i), e.automatable ? 1 : 0) << i << " " << e.name;

    vst::VstParameterProperties properties;
    std::memset(&properties, 0x5A, sizeof properties);
    ASSERT_EQ(plugin->dispatch(vst::effGetParameterProperties, i, 0, &properties), 1) << i;
    EXPECT_STREQ(properties.label, e.name.c_str()) << i;
    EXPECT_EQ(std::string(properties.shortLabel, strnlen(properties.shortLabel, sizeof properties.shortLabel)),
              e.name.substr(0, 7))
        << i;
    // Only toggles are flagged: an integer range would be taken by hosts as the range of
    // setParameter's value.
    EXPECT_EQ(properties.flags, e.kind == Kind::Toggle ? vst::kVstParameterIsSwitch : 0) << i;
    EXPECT_EQ(properties.minInteger, 0) << i;
    EXPECT_EQ(properties.maxInteger, 0) << i;
    EXPECT_EQ(properties.stepInteger, 0) << i;
  }
}

TEST_F(ParameterTable, IdsAndDefaults) {
  const std::vector<fz::testing::Entry> chunk = entries();
  ASSERT_EQ(chunk.size(), static_cast<size_t>(kParameterCount));
  std::set<std::string> ids;
  for (int32_t i = 0; i < kParameterCount; ++i) {
    const Expected& e = expected[static_cast<size_t>(i)];
    const fz::testing::Entry& entry = chunk[static_cast<size_t>(i)];
    EXPECT_EQ(entry.id, e.id) << i;
    EXPECT_TRUE(ids.insert(entry.id).second) << "id " << entry.id << " twice";
    EXPECT_FLOAT_EQ(entry.plain, e.plainDefault) << i << " " << e.id;
    EXPECT_FLOAT_EQ(plugin->getParameter(i), e.normalizedDefault()) << i << " " << e.id;
    EXPECT_EQ(entry.normalized, plugin->getParameter(i)) << i;
  }

  // The normalized defaults named in the table's description, as literal numbers.
  EXPECT_EQ(plugin->getParameter(4), 1.0f);
  EXPECT_FLOAT_EQ(plugin->getParameter(5), 3.0f / 7.0f);
  EXPECT_FLOAT_EQ(plugin->getParameter(6), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(plugin->getParameter(8), 1234.0f / 999999.0f);
  EXPECT_EQ(plugin->getParameter(10), 0.0f);
  for (int n = 1; n <= 10; ++n) EXPECT_FLOAT_EQ(plugin->getParameter(18 + n), (n - 1) / 9.0f) << "order " << n;
  for (int timing : {52, 64, 79, 136, 149, 162}) EXPECT_FLOAT_EQ(plugin->getParameter(timing), 1.0f / 3.0f) << timing;
  EXPECT_EQ(plugin->getParameter(54), 0.0f);  // an empty slot: Tape Stop Slot 5
  for (int32_t step = 207; step < kParameterCount; ++step) EXPECT_EQ(plugin->getParameter(step), 0.0f) << step;
}

TEST_F(ParameterTable, RangesAreThePlainValuesAtNormalizedZeroAndOne) {
  for (float normalized : {0.0f, 1.0f}) {
    for (int32_t i = 0; i < kParameterCount; ++i) {
      if (!workerTouches(i)) plugin->setParameter(i, normalized);
    }
    const std::vector<fz::testing::Entry> chunk = entries();
    for (int32_t i = 0; i < kParameterCount; ++i) {
      if (workerTouches(i)) continue;
      const Expected& e = expected[static_cast<size_t>(i)];
      EXPECT_EQ(chunk[static_cast<size_t>(i)].plain, normalized == 0.0f ? e.min : e.max) << i << " " << e.id;
    }
  }
}

TEST_F(ParameterTable, ChoiceNamesSelectTheirIndexAndNumbersDoNot) {
  for (int32_t i = 0; i < kParameterCount; ++i) {
    const Expected& e = expected[static_cast<size_t>(i)];
    if (e.kind != Kind::Choice) continue;
    for (size_t k = 0; k < e.choices.size(); ++k) {
      ASSERT_TRUE(plugin->setParameterFromText(i, e.choices[k])) << i << " " << e.choices[k];
      EXPECT_FLOAT_EQ(plugin->getParameter(i), static_cast<float>(k) / static_cast<float>(e.choices.size() - 1))
          << i << " " << e.choices[k];
    }
    EXPECT_FALSE(plugin->setParameterFromText(i, "1")) << i;
    EXPECT_FALSE(plugin->setParameterFromText(i, e.choices[0] + " ")) << i;
  }
}

TEST_F(ParameterTable, MappingEdgesAsTheHostSeesThem) {
  struct Case {
    const char* what;
    int32_t index;
    float normalized;
    float plain;  // in the chunk
    const char* text;
  };
  const Case cases[] = {
      {"Trigger at 0.5 goes up to Latch", 4, 0.5f, 2.0f, "Latch"},
      {"Trigger at 0.49 is Gate", 4, 0.49f, 1.0f, "Gate"},
      {"Loop at 0.5 is on", 7, 0.5f, 1.0f, "On"},
      {"Loop at 0.4999 is off", 7, 0.4999f, 0.0f, "Off"},
      {"Seed at 0.5 goes away from zero", 8, 0.5f, 500000.0f, "500000"},
      {"Beats at 0.5 is 4.5, shown as 5", 5, 0.5f, 5.0f, "5"},
      {"a step at 0.25 is Start", 207, 0.25f, 1.0f, "Start"},
      {"a step at 0.2499 is Off", 207, 0.2499f, 0.0f, "Off"},
      {"an order slot at 0.95 is the last device", 19, 0.95f, 9.0f, "Shuffler"},
      {"above 1 is clamped", 0, 3.0f, 1.0f, "200%"},
      {"below 0 is clamped", 0, -3.0f, 0.0f, "0%"},
  };
  for (const Case& c : cases) {
    plugin->setParameter(c.index, c.normalized);
    const float stored = c.normalized < 0.0f ? 0.0f : c.normalized > 1.0f ? 1.0f : c.normalized;
    EXPECT_EQ(plugin->getParameter(c.index), stored) << c.what << ": cells are not quantized";
    EXPECT_EQ(entries()[static_cast<size_t>(c.index)].plain, c.plain) << c.what;
    EXPECT_EQ(plugin->parameterDisplay(c.index), c.text) << c.what;
  }

  // Program is Integer 1..16: a text beyond either end is clamped into the range.
  ASSERT_TRUE(plugin->setParameterFromText(10, "20"));
  EXPECT_EQ(plugin->getParameter(10), 1.0f);
  ASSERT_TRUE(plugin->setParameterFromText(10, "-3"));
  EXPECT_EQ(plugin->getParameter(10), 0.0f);
}

}  // namespace
