// Texts typed as the plug-in shows them, through effString2Parameter of the built plug-in: every
// parameter reads its own value text back to a value that shows the same, a gain reads a level
// in dB, and a unit the parameter does not show is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

constexpr int32_t kVolume = 0;
constexpr int32_t kMix = 1;
constexpr int32_t kPan = 2;
constexpr int32_t kSeed = 8;
constexpr int32_t kModulatorCutoff = 34;
constexpr int32_t kModulatorFreq = 36;
constexpr int32_t kStretcherGrain = 93;
constexpr int32_t kLofiVolume = 102;
constexpr int32_t kLofiRate = 106;
constexpr int32_t kLofiBits = 107;
constexpr int32_t kDistortionDrive = 121;
constexpr int32_t kDelayTime = 148;

class TypedValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    plugin->start(48000.0, 256);
  }

  std::unique_ptr<vsthost::LoadedPlugin> plugin;
};

// Parameters whose texts do not name their value: a bare number in a unit of its own (a Q, the
// Step shown from 1), a name from elsewhere (Bank, Loaded), a status the plug-in writes (Active),
// or a trigger whose action changes other values. A bare number keeps meaning the plain value.
bool typedTextExcepted(const std::string& name) {
  const auto endsWith = [&](const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return endsWith(" Q") || name == "Step" || name == "Bank" || name == "Loaded" || name == "Active" ||
         name == "Rand Scene" || name == "Rand Pattern" || name == "Mutate" || name == "Clear" ||
         name.rfind("Dice ", 0) == 0;
}

// Reads each text the parameter shows over a spread of values back, from another value, and
// counts the texts read.
int32_t readShownTextsBack(vsthost::LoadedPlugin& plugin, int32_t index) {
  const float spread[] = {0.0f, 0.07f, 0.25f, 0.333f, 0.5f, 0.618f, 0.9f, 1.0f};
  const std::string name = plugin.parameterName(index);
  for (const float normalized : spread) {
    plugin.setParameter(index, normalized);
    const std::string shown = plugin.parameterDisplay(index);
    plugin.setParameter(index, normalized < 0.5f ? 1.0f : 0.0f);
    EXPECT_TRUE(plugin.setParameterFromText(index, shown)) << index << ' ' << name << " \"" << shown << '"';
    EXPECT_EQ(plugin.parameterDisplay(index), shown) << index << ' ' << name << " at " << normalized;
  }
  return static_cast<int32_t>(std::size(spread));
}

TEST_F(TypedValueTest, EveryParameterReadsItsShownTextBack) {
  int32_t checked = 0;
  for (int32_t index = 0; index < plugin->numParams(); ++index) {
    if (!typedTextExcepted(plugin->parameterName(index))) checked += readShownTextsBack(*plugin, index);
  }
  EXPECT_GT(checked, 8 * 800);
}

// The tempo-synced lengths in each timing ("1/2.0", "1.50 bar", "1/8T", "1/8.", "2 bars").
TEST_F(TypedValueTest, TempoLengthsReadBackInEveryTiming) {
  int32_t timings = 0;
  for (int32_t index = 0; index < plugin->numParams(); ++index) {
    const std::string name = plugin->parameterName(index);
    if (name.size() < 7 || name.compare(name.size() - 7, 7, " Timing") != 0) continue;
    const std::string device = name.substr(0, name.size() - 7);
    for (const char* timing : {"Free", "Even", "Triplet", "Dotted"}) {
      ASSERT_TRUE(plugin->setParameterFromText(index, timing)) << name;
      for (int32_t slot = 0; slot < plugin->numParams(); ++slot) {
        const std::string slotName = plugin->parameterName(slot);
        if (slot != index && slotName.rfind(device + " ", 0) == 0 && !typedTextExcepted(slotName)) {
          readShownTextsBack(*plugin, slot);
        }
      }
    }
    ++timings;
  }
  EXPECT_GE(timings, 3);
}

TEST_F(TypedValueTest, UnitsAndLevels) {
  struct Case {
    int32_t index;
    const char* text;
    bool accepted;
    const char* shown;  // afterwards
  };
  const Case cases[] = {
      {kVolume, "-6 dB", true, "50%"},
      {kVolume, "50%", true, "50%"},
      {kVolume, "632 Hz", false, "50%"},  // a refused text leaves the value
      {kVolume, "0 dB", true, "100%"},
      {kVolume, "+6.02dB", true, "200%"},
      {kVolume, "-120 dB", true, "0%"},
      {kMix, "50 %", true, "50%"},
      {kMix, "50.4%", true, "50%"},
      {kMix, "1 bar", false, "50%"},
      {kMix, "0.3", true, "30%"},
      {kMix, "0.7 apples", true, "70%"},
      {kMix, "250 ms", false, "70%"},
      {kPan, "L 30", true, "L30"},
      {kPan, "R100", true, "R100"},
      {kPan, "C", true, "C"},
      {kPan, "r 5", true, "R5"},
      {kPan, "L-5", false, "R5"},
      {kPan, "R", false, "R5"},
      {kPan, "1e300 %", false, "R5"},
      {kMix, "1e300 %", true, "100%"},
      {kMix, "  12 %  ", true, "12%"},
      {kMix, "-1e300 %", true, "0%"},
      {kSeed, "5 ms", false, "1234"},
      {kModulatorCutoff, "632 Hz", true, "632 Hz"},
      {kModulatorCutoff, "2 kHz", true, "2.0 kHz"},
      {kModulatorCutoff, "1 bar", false, "2.0 kHz"},
      {kModulatorFreq, "5hz", true, "5.00 Hz"},
      {kStretcherGrain, "250 ms", true, "250 ms"},
      {kStretcherGrain, "0.1 s", true, "100 ms"},
      {kLofiVolume, "-6 dB", true, "50%"},
      {kLofiRate, "632 Hz", true, "632 Hz"},
      {kLofiBits, "4 bit", true, "4 bit"},
      {kDistortionDrive, "-6 dB", true, "0.0 dB"},  // a drive in dB, no gain
      {kDistortionDrive, "12 dB", true, "12.0 dB"},
      {kDelayTime, "1/16", true, "1/16"},
      {kDelayTime, "1/2", true, "1/2"},
      {kDelayTime, "50%", false, "1/2"},
      {kDelayTime, "1/0", true, "1/128"},  // no length: the number 1 and text that is no unit
      {kModulatorCutoff, "0.5 KHZ", true, "500 Hz"},
      {kSeed, "77", true, "77"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plugin->setParameterFromText(c.index, c.text), c.accepted) << c.index << " \"" << c.text << '"';
    EXPECT_EQ(plugin->parameterDisplay(c.index), c.shown) << c.index << " \"" << c.text << '"';
  }
}

}  // namespace
