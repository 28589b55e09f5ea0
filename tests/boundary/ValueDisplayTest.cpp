// Runs more than one thread: its test binary carries the ctest label "threads".
// The value texts the host gets through effGetParamDisplay of the built plug-in, for the global
// parameters, every kind of device parameter, the tempo-synced slots in their four timings, the
// step rows, the generic fallbacks and the library texts of an empty library.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/TempFolder.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

class ValueDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    emptyLibrary = new fz::testing::TempFolder;
    fz::testing::ScopedEnvironment library("FZ_SK_PATH", emptyLibrary->path().c_str());
    std::string error;
    plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error).release();
    ASSERT_NE(plugin, nullptr) << error;
    // The library worker writes the engine's step into Step on its first pass; let that pass go
    // by so that it does not overwrite the Step values set below.
    ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  }
  static void TearDownTestSuite() {
    delete plugin;
    plugin = nullptr;
    delete emptyLibrary;
    emptyLibrary = nullptr;
  }

  // The text after storing a normalized value (for the 0..1 parameters it is the plain value too).
  static std::string textAt(int32_t index, float normalized) {
    plugin->setParameter(index, normalized);
    return plugin->parameterDisplay(index);
  }

  static vsthost::LoadedPlugin* plugin;
  static fz::testing::TempFolder* emptyLibrary;
};

vsthost::LoadedPlugin* ValueDisplay::plugin = nullptr;
fz::testing::TempFolder* ValueDisplay::emptyLibrary = nullptr;

struct Case {
  int32_t index;
  float normalized;
  const char* text;
  const char* what;
};

TEST_F(ValueDisplay, GlobalAndGenericTexts) {
  const Case cases[] = {
      {0, 0.5f, "100%", "Volume"},
      {0, 1.0f, "200%", "Volume"},
      {0, 0.0f, "0%", "Volume"},
      {1, 0.333f, "33%", "Mix"},
      {2, 0.5f, "C", "Pan"},
      {2, 0.49f, "L2", "Pan"},
      {2, 0.25f, "L50", "Pan"},
      {2, 0.0f, "L100", "Pan"},
      {2, 1.0f, "R100", "Pan"},
      {2, 0.504f, "R1", "Pan"},
      {15, 0.25f, "25%", "Swing"},
      {17, 0.0f, "1", "Step"},
      {17, 1.0f, "64", "Step"},
      {17, 0.5f, "33", "Step, 31.5 goes up"},
      {3, 0.0f, "Off", "Soft Clip"},
      {3, 1.0f, "On", "Soft Clip"},
      {4, 1.0f, "Free", "Trigger"},
      {5, 3.0f / 7.0f, "4", "Beats"},
      {6, 1.0f, "8", "Divisions"},
      {7, 1.0f, "On", "Loop"},
      {8, 1234.0f / 999999.0f, "1234", "Seed"},
      {11, 0.0f, "Off", "Rand Scene"},
      {18, 0.0f, "0.00", "Active (the worker keeps it at 0 while nothing plays)"},
      {15, 0.456f, "46%", "Swing"},
      {19, 0.0f, "Modulator", "Order 1"},
      {28, 1.0f, "Shuffler", "Order 10"},
      {185, 1.0f, "On", "Mute RND"},
      {206, 0.0f, "Off", "Dice SHUF"},
      {169, 1.0f, "100%", "Gate Step 1"},
      {184, 0.3f, "30%", "Gate Step 16"},
      {207, 0.0f, "Off", "RND 1"},
      {207, 0.5f, "Start", "RND 1"},
      {207, 1.0f, "Hold", "RND 1"},
      {910, 1.0f, "Hold", "SHUF 64"},
      {910, 0.5f, "Start", "SHUF 64"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textAt(c.index, c.normalized), c.text) << c.what << " (" << c.index << ") at " << c.normalized;
  }
}

TEST_F(ValueDisplay, LoadedShowsTheProductNameAndLibraryTextsTellOfAnEmptyLibrary) {
  EXPECT_EQ(textAt(16, 0.0f), "Frizzet");
  EXPECT_EQ(textAt(16, 0.7f), "Frizzet");
  EXPECT_EQ(textAt(9, 0.0f), "(no Skitter_Presets found)");
  EXPECT_EQ(textAt(9, 1.0f), "(no Skitter_Presets found)");
  EXPECT_EQ(textAt(10, 0.0f), "1");
  EXPECT_EQ(textAt(10, 1.0f), "16");
}

TEST_F(ValueDisplay, DeviceBlockTexts) {
  const Case cases[] = {
      {29, 0.5f, "50%", "Modulator Weight"},    {30, 1.0f, "100%", "Modulator Mix"},
      {31, 0.25f, "L50", "Modulator Pan"},      {32, 0.5f, "100%", "Modulator Volume"},
      {33, 0.0f, "Off", "Modulator Filter"},    {33, 0.75f, "BP", "Modulator Filter"},
      {34, 0.0f, "20 Hz", "Modulator Cutoff"},  {34, 0.1f, "39 Hz", "Modulator Cutoff, cut and not rounded from 39.9"},
      {34, 0.5f, "632 Hz", "Modulator Cutoff"}, {34, 1.0f, "20.0 kHz", "Modulator Cutoff"},
      {35, 0.0f, "0.50", "Modulator Q"},        {35, 1.0f, "20.00", "Modulator Q"},
      {35, 0.5f, "3.16", "Modulator Q"},        {155, 0.0f, "0%", "Shuffler Weight"},
      {157, 1.0f, "R100", "Shuffler Pan"},      {158, 1.0f, "200%", "Shuffler Volume"},
      {159, 1.0f, "BS", "Shuffler Filter"},     {160, 1.0f, "20.0 kHz", "Shuffler Cutoff"},
      {161, 0.0f, "0.50", "Shuffler Q"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textAt(c.index, c.normalized), c.text) << c.what << " (" << c.index << ") at " << c.normalized;
  }
}

TEST_F(ValueDisplay, DeviceParameterTexts) {
  const Case cases[] = {
      {36, 0.0f, "0.10 Hz", "Modulator Freq"},
      {36, 0.088f, "0.28 Hz", "Modulator Freq"},
      {36, 0.6f, "100 Hz", "Modulator Freq"},
      {36, 1.0f, "10000 Hz", "Modulator Freq"},
      {37, 1.0f, "100%", "Modulator Depth"},
      {38, 0.2f, "20%", "Modulator Osc Vol"},
      {39, 0.0f, "-100%", "Modulator FM Depth"},
      {39, 0.5f, "+0%", "Modulator FM Depth"},
      {39, 1.0f, "+100%", "Modulator FM Depth"},
      {40, 0.0f, "0.1 ms", "Modulator FM Attack"},
      {40, 0.5f, "10.0 ms", "Modulator FM Attack"},
      {41, 0.75f, "100.0 ms", "Modulator FM Release"},
      {41, 1.0f, "1.00 s", "Modulator FM Release"},
      {42, 0.0f, "-180 deg", "Modulator Spread"},
      {42, 0.5f, "+0 deg", "Modulator Spread"},
      {42, 1.0f, "+180 deg", "Modulator Spread"},
      {52, 1.0f / 3.0f, "Even", "Tape Stop Timing"},
      {53, 0.0f, "Stop/Start", "Tape Stop Play Mode"},
      {53, 1.0f, "Start", "Tape Stop Play Mode"},
      {54, 0.5f, "50%", "Tape Stop Slot 5"},
      {68, 0.1f, "10%", "Retrigger Decay"},
      {69, 0.3f, "30%", "Retrigger Slot 6"},
      {80, 0.3f, "30%", "Reverser Point A"},
      {81, 1.0f, "100%", "Reverser Point B"},
      {92, 0.0f, "5%", "Stretcher Speed"},
      {92, 0.25f, "29%", "Stretcher Speed"},
      {92, 1.0f, "100%", "Stretcher Speed"},
      {93, 0.0f, "4 ms", "Stretcher Grain"},
      {93, 0.242f, "13 ms", "Stretcher Grain"},
      {93, 1.0f, "512 ms", "Stretcher Grain"},
      {94, 0.5f, "50%", "Stretcher Smoothing"},
      {95, 0.0f, "-100%", "Stretcher GM Depth"},
      {96, 0.0f, "0.1 ms", "Stretcher GM Attack"},
      {97, 1.0f, "1.00 s", "Stretcher GM Release"},
      {98, 0.3f, "30%", "Stretcher Jitter"},
      {106, 0.0f, "100 Hz", "Lofi Rate"},
      {106, 0.3f, "505 Hz", "Lofi Rate"},
      {106, 0.5f, "1.5 kHz", "Lofi Rate"},
      {106, 1.0f, "22.0 kHz", "Lofi Rate, 22.05 in 32-bit float lies below"},
      {107, 0.0f, "1 bit", "Lofi Bits"},
      {107, 0.583f, "8 bit", "Lofi Bits"},
      {107, 1.0f, "13 bit", "Lofi Bits"},
      {108, 0.0f, "Signed", "Lofi Lofi Mode"},
      {108, 1.0f, "Unsigned", "Lofi Lofi Mode"},
      {109, 1.0f, "+100%", "Lofi FM Depth"},
      {110, 0.5f, "10.0 ms", "Lofi FM Attack"},
      {111, 0.0f, "0.1 ms", "Lofi FM Release"},
      {112, 1.0f, "1.00 s", "Lofi Slot 7 shows a short time"},
      {120, 0.0f, "Razor", "Distortion Dist Mode"},
      {120, 2.0f / 3.0f, "Fold", "Distortion Dist Mode"},
      {121, 0.2f, "9.6 dB", "Distortion Drive"},
      {121, 1.0f, "48.0 dB", "Distortion Drive"},
      {122, 0.0f, "-100%", "Distortion Tone"},
      {123, 0.75f, "75%", "Distortion Wet"},
      {124, 0.0f, "0%", "Distortion Dry"},
      {125, 0.5f, "50%", "Distortion Slot 6"},
      {134, 0.05f, "5%", "Gater Smoothing"},
      {137, 0.0f, "2 steps", "Gater Steps"},
      {137, 0.429f, "8 steps", "Gater Steps"},
      {137, 1.0f, "16 steps", "Gater Steps"},
      {138, 0.5f, "50%", "Gater Slot 5"},
      {150, 0.5f, "50%", "Delay Slew"},
      {151, 0.0f, "-100%", "Delay Spread"},
      {151, 0.75f, "+50%", "Delay Spread"},
      {152, 0.5f, "50%", "Delay Send"},
      {153, 0.55f, "55%", "Delay Feedback"},
      {154, 1.0f, "100%", "Delay Return"},
      {162, 1.0f, "Dotted", "Shuffler Timing"},
      {165, 1.0f, "100%", "Shuffler Range"},
      {166, 0.143f, "14%", "Shuffler Shuffle"},
      {167, 0.35f, "35%", "Shuffler Repeat"},
      {168, 0.15f, "15%", "Shuffler Reverse"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textAt(c.index, c.normalized), c.text) << c.what << " (" << c.index << ") at " << c.normalized;
  }
}

TEST_F(ValueDisplay, TempoSyncedSlotsInEveryTiming) {
  struct TempoCase {
    int32_t index;
    int32_t timingIndex;
    float normalized;
    const char* texts[4];  // Free, Even, Triplet, Dotted
  };
  // At 0.25 the exponent ends in .5 and goes away from zero: the even lengths halve.
  const TempoCase cases[] = {
      {50, 52, 0.0f, {"1.00 bar", "1 bar", "1 barT", "1 bar."}},  // Tape Stop Slow Down
      {50, 52, 0.25f, {"1/2.8", "1/4", "1/4T", "1/4."}},
      {50, 52, 1.0f, {"1/64.0", "1/64", "1/64T", "1/64."}},
      {51, 52, 0.0f, {"1.00 bar", "1 bar", "1 barT", "1 bar."}},  // Tape Stop Speed Up
      {51, 52, 0.25f, {"1/2.8", "1/4", "1/4T", "1/4."}},
      {51, 52, 1.0f, {"1/64.0", "1/64", "1/64T", "1/64."}},
      {65, 64, 0.0f, {"1/4.0", "1/4", "1/4T", "1/4."}},  // Retrigger Start Speed
      {65, 64, 0.25f, {"1/11.3", "1/16", "1/16T", "1/16."}},
      {65, 64, 1.0f, {"1/256.0", "1/256", "1/256T", "1/256."}},
      {66, 64, 0.0f, {"1/4.0", "1/4", "1/4T", "1/4."}},  // Retrigger End Speed
      {66, 64, 0.25f, {"1/11.3", "1/16", "1/16T", "1/16."}},
      {66, 64, 1.0f, {"1/256.0", "1/256", "1/256T", "1/256."}},
      {67, 64, 0.0f, {"1.00 bar", "1 bar", "1 barT", "1 bar."}},  // Retrigger Transition: 4 times Start Speed
      {67, 64, 0.25f, {"1/2.8", "1/4", "1/4T", "1/4."}},
      {67, 64, 1.0f, {"1/64.0", "1/64", "1/64T", "1/64."}},
      {78, 79, 0.0f, {"1/4.0", "1/4", "1/4T", "1/4."}},  // Reverser Time
      {78, 79, 0.25f, {"1/11.3", "1/16", "1/16T", "1/16."}},
      {78, 79, 1.0f, {"1/256.0", "1/256", "1/256T", "1/256."}},
      {135, 136, 0.0f, {"1.00 bar", "1 bar", "1 barT", "1 bar."}},  // Gater Step Time
      {135, 136, 0.25f, {"1/5.7", "1/8", "1/8T", "1/8."}},
      {135, 136, 1.0f, {"1/1024.0", "1/1024", "1/1024T", "1/1024."}},
      {148, 149, 0.0f, {"1/2.0", "1/2", "1/2T", "1/2."}},  // Delay Time
      {148, 149, 0.25f, {"1/5.7", "1/8", "1/8T", "1/8."}},
      {148, 149, 1.0f / 3.0f, {"1/8.0", "1/8", "1/8T", "1/8."}},
      {148, 149, 1.0f, {"1/128.0", "1/128", "1/128T", "1/128."}},
      {163, 162, 0.0f, {"1/2.0", "1/2", "1/2T", "1/2."}},  // Shuffler Min Time
      {163, 162, 0.25f, {"1/5.7", "1/8", "1/8T", "1/8."}},
      {163, 162, 1.0f, {"1/128.0", "1/128", "1/128T", "1/128."}},
      {164, 162, 0.0f, {"1/2.0", "1/2", "1/2T", "1/2."}},  // Shuffler Max Time
      {164, 162, 0.25f, {"1/5.7", "1/8", "1/8T", "1/8."}},
      {164, 162, 1.0f, {"1/128.0", "1/128", "1/128T", "1/128."}},
  };
  const float timings[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
  for (const TempoCase& c : cases) {
    for (int timing = 0; timing < 4; ++timing) {
      plugin->setParameter(c.timingIndex, timings[timing]);
      EXPECT_EQ(textAt(c.index, c.normalized), c.texts[timing])
          << "slot " << c.index << " at " << c.normalized << ", timing " << timing;
    }
  }
}

TEST_F(ValueDisplay, OtherDevicesTimingsDoNotChangeASlot) {
  plugin->setParameter(149, 1.0f / 3.0f);  // Delay Timing Even
  plugin->setParameter(162, 0.0f);         // Shuffler Timing Free
  plugin->setParameter(52, 1.0f);          // Tape Stop Timing Dotted
  EXPECT_EQ(textAt(148, 0.0f), "1/2");
}

}  // namespace
