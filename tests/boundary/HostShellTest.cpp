// The host shell seen from a host: the effect record, parameter access, the dispatcher's answers
// and text limits, and what bad input gets, all through the built plug-in loaded with dlopen.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/VstEventList.h"
#include "tools/vsthost/VstHost.h"
#include "vst2/Vst2.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

constexpr int32_t kParameterCount = 911;
constexpr int32_t kVolume = 0;
constexpr int32_t kMix = 1;
constexpr int32_t kSoftClip = 3;
constexpr int32_t kTrigger = 4;
constexpr int32_t kBeats = 5;
constexpr int32_t kSeed = 8;
constexpr int32_t kModulatorWeight = 29;
constexpr char kSentinel = '#';

class HostShellTest : public ::testing::Test {
 protected:
  // Keeps the library loaded for the whole suite, so each test's load is only a new instance.
  static void SetUpTestSuite() { library = dlopen(FRIZZET_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL); }
  static void TearDownTestSuite() {
    if (library != nullptr) dlclose(library);
    library = nullptr;
  }

  void SetUp() override {
    std::string error;
    plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    plugin->start(48000.0, 256);
  }

  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return plugin->dispatch(opcode, index, value, ptr, opt);
  }

  // A text answer in a buffer pre-filled with a sentinel, to see exactly what was written.
  struct TextAnswer {
    intptr_t answer;
    std::string text;
    size_t written;  // bytes up to and including the terminator; 0 when nothing was written
  };
  TextAnswer askText(int32_t opcode, int32_t index = 0) {
    char buffer[256];
    std::memset(buffer, kSentinel, sizeof buffer);
    const intptr_t answer = dispatch(opcode, index, 0, buffer);
    const void* terminator = std::memchr(buffer, '\0', sizeof buffer);
    if (terminator == nullptr) return {answer, "", 0};
    const size_t length = static_cast<size_t>(static_cast<const char*>(terminator) - buffer);
    EXPECT_EQ(buffer[length + 1], kSentinel) << "opcode " << opcode << " wrote past the terminator";
    return {answer, std::string(buffer, length), length + 1};
  }

  static inline void* library = nullptr;
  std::unique_ptr<vsthost::LoadedPlugin> plugin;
};

TEST_F(HostShellTest, NumericAnswers) {
  struct Case {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    intptr_t answer;
  };
  const Case cases[] = {
      {vst::effOpen, 0, 0, 0},
      {vst::effGetProgram, 0, 0, 0},
      {vst::effGetPlugCategory, 0, 0, vst::kPlugCategEffect},
      {vst::effGetVendorVersion, 0, 0, 1000},
      {vst::effGetTailSize, 0, 0, 0},
      {vst::effGetVstVersion, 0, 0, 2400},
      {vst::effSetProcessPrecision, 0, vst::kVstProcessPrecision32, 1},
      {vst::effSetProcessPrecision, 0, vst::kVstProcessPrecision64, 0},
      {vst::effGetNumMidiInputChannels, 0, 0, 16},  // notes drive the Gate and Latch modes
      {vst::effGetNumMidiOutputChannels, 0, 0, 0},
      {vst::effCanBeAutomated, kVolume, 0, 1},
      {vst::effCanBeAutomated, 15, 0, 1},
      {vst::effCanBeAutomated, 16, 0, 0},
      {vst::effCanBeAutomated, 17, 0, 0},
      {vst::effCanBeAutomated, 18, 0, 0},
      {vst::effCanBeAutomated, 910, 0, 1},
      {vst::effCanBeAutomated, kParameterCount, 0, 0},
      {vst::effCanBeAutomated, -1, 0, 0},
      {vst::effSetBypass, 0, 1, 0},
      {vst::effIdentify, 0, 0, 0},
      {vst::effGetNumProgramCategories, 0, 0, 0},
      {vst::effStartProcess, 0, 0, 0},
      {vst::effStopProcess, 0, 0, 0},
      {vst::effBeginSetProgram, 0, 0, 0},
      {vst::effEndSetProgram, 0, 0, 0},
      {vst::effProcessVarIo, 0, 0, 0},
      {vst::effOfflineRun, 0, 0, 0},
      {vst::effVendorSpecific, 0, 0, 0},
      {vst::effGetMidiKeyName, 0, 0, 0},
      {vst::effBeginLoadBank, 0, 0, 0},
      {vst::effBeginLoadProgram, 0, 0, 0},
      {vst::effSetSpeakerArrangement, 0, 0, 0},
      {9, 0, 0, 0},
      {80, 0, 0, 0},
      {1000, 0, 0, 0},
      {-1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dispatch(c.opcode, c.index, c.value), c.answer)
        << "opcode " << c.opcode << " index " << c.index << " value " << c.value;
  }
}

TEST_F(HostShellTest, EditorRequestsAnswerZeroAndWriteNothing) {
  for (int32_t opcode : {13, 14, 15, 16, 17, 18, 19, 20, 21, 59, 60, 61}) {
    void* rect = &rect;
    EXPECT_EQ(dispatch(opcode, 0, 0, &rect), 0) << opcode;
    EXPECT_EQ(rect, &rect) << opcode;
  }
}

TEST_F(HostShellTest, TextAnswersKeepToTheirLimits) {
  struct Case {
    int32_t opcode;
    int32_t index;
    intptr_t answer;
    const char* text;
  };
  const Case cases[] = {
      {vst::effGetEffectName, 0, 1, "Frizzet"},
      {vst::effGetVendorString, 0, 1, "MOSSGLADE"},
      {vst::effGetProductString, 0, 1, "Frizzet"},
      {vst::effGetParamName, kVolume, 0, "Volume"},
      {vst::effGetParamName, kModulatorWeight, 0, "Modulator Weight"},
      {vst::effGetParamName, 168, 0, "Shuffler Reverse"},
      {vst::effGetParamName, 910, 0, "SHUF 64"},
      {vst::effGetParamLabel, kVolume, 0, ""},
      {vst::effGetParamLabel, 910, 0, ""},
      {vst::effGetProgramName, 0, 0, "Bubblegum Stutter"},
      {vst::effGetProgramNameIndexed, 0, 1, "Bubblegum Stutter"},
      {vst::effGetProgramNameIndexed, 11, 1, "Chaos Candy (8 beats)"},
      {vst::effGetParamDisplay, kSoftClip, 0, "Off"},
  };
  for (const Case& c : cases) {
    const TextAnswer got = askText(c.opcode, c.index);
    EXPECT_EQ(got.answer, c.answer) << "opcode " << c.opcode;
    EXPECT_EQ(got.text, c.text) << "opcode " << c.opcode << " index " << c.index;
  }
}

TEST_F(HostShellTest, EveryParameterTextFitsItsLimit) {
  for (int32_t index = 0; index < kParameterCount; ++index) {
    for (int32_t opcode : {vst::effGetParamName, vst::effGetParamDisplay, vst::effGetParamLabel}) {
      const TextAnswer got = askText(opcode, index);
      ASSERT_GT(got.written, 0u) << "opcode " << opcode << " index " << index;
      EXPECT_LE(got.text.size(), 31u) << "opcode " << opcode << " index " << index;
    }
  }
}

TEST_F(HostShellTest, OutOfRangeIndicesAndNullPointersLeaveEverythingUnchanged) {
  struct Case {
    int32_t opcode;
    int32_t index;
  };
  const Case untouched[] = {
      {vst::effGetParamName, kParameterCount},
      {vst::effGetParamName, -1},
      {vst::effGetParamLabel, kParameterCount},
      {vst::effGetParamLabel, -1},
      {vst::effGetParamDisplay, kParameterCount},
      {vst::effGetParamDisplay, -1},
      {vst::effGetProgramNameIndexed, 12},
      {vst::effGetProgramNameIndexed, -1},
      {vst::effGetInputProperties, 2},
      {vst::effGetOutputProperties, -1},
      {vst::effGetParameterProperties, kParameterCount},
      {vst::effSetProgramName, 0},
  };
  for (const Case& c : untouched) {
    const TextAnswer got = askText(c.opcode, c.index);
    EXPECT_EQ(got.answer, 0) << "opcode " << c.opcode << " index " << c.index;
    EXPECT_EQ(got.written, 0u) << "opcode " << c.opcode << " index " << c.index;
  }
  struct NullCase {
    int32_t opcode;
    int32_t index;
    intptr_t answer;
  };
  const NullCase nulls[] = {
      {vst::effGetParamName, 0, 0},
      {vst::effGetParamLabel, 0, 0},
      {vst::effGetParamDisplay, 0, 0},
      {vst::effGetProgramName, 0, 0},
      {vst::effGetProgramNameIndexed, 0, 1},
      {vst::effGetProgramNameIndexed, 12, 0},
      {vst::effGetEffectName, 0, 1},
      {vst::effGetVendorString, 0, 1},
      {vst::effGetProductString, 0, 1},
      {vst::effCanDo, 0, 0},
      {vst::effGetInputProperties, 0, 0},
      {vst::effGetOutputProperties, 0, 0},
      {vst::effGetParameterProperties, 0, 0},
      {vst::effString2Parameter, 0, 0},
      {vst::effGetChunk, 0, 0},
      {vst::effSetChunk, 0, 0},
      {vst::effProcessEvents, 0, 1},
  };
  for (const NullCase& c : nulls) {
    EXPECT_EQ(dispatch(c.opcode, c.index, 0, nullptr), c.answer) << "opcode " << c.opcode;
  }
  std::vector<uint8_t> chunk = plugin->getChunk();
  ASSERT_FALSE(chunk.empty());
  EXPECT_EQ(dispatch(vst::effSetChunk, 0, -1, chunk.data()), 0);
  EXPECT_EQ(plugin->programName(), "Bubblegum Stutter");
  EXPECT_FLOAT_EQ(plugin->getParameter(kVolume), 0.5f);
}

TEST_F(HostShellTest, ProgramNamesCannotBeChanged) {
  char name[] = "Renamed";
  EXPECT_EQ(dispatch(vst::effSetProgramName, 0, 0, name), 0);
  EXPECT_EQ(plugin->programName(), "Bubblegum Stutter");
}

TEST_F(HostShellTest, ProgramSelectionIsReportedAndNamed) {
  plugin->setProgram(6);
  EXPECT_EQ(plugin->getProgram(), 6);
  EXPECT_EQ(plugin->programName(), "Sparkle Delay");
  plugin->setProgram(12);
  plugin->setProgram(-1);
  EXPECT_EQ(plugin->getProgram(), 6);
}

TEST_F(HostShellTest, CapabilityAnswers) {
  struct Case {
    const char* capability;
    intptr_t answer;
  };
  const Case cases[] = {
      {"receiveVstEvents", 1},
      {"receiveVstMidiEvent", 1},
      {"sendVstEvents", -1},
      {"sendVstMidiEvent", -1},
      {"receiveVstTimeInfo", 1},
      {"bypass", -1},
      {"offline", -1},
      {"midiProgramNames", 0},
      {"ReceiveVstTimeInfo", 0},
      {"receiveVstTimeInfo ", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    std::vector<char> text(c.capability, c.capability + std::strlen(c.capability) + 1);
    EXPECT_EQ(dispatch(vst::effCanDo, 0, 0, text.data()), c.answer) << '"' << c.capability << '"';
  }
}

TEST_F(HostShellTest, PinProperties) {
  struct Case {
    int32_t opcode;
    int32_t index;
    const char* label;
    const char* shortLabel;
    int32_t flags;
  };
  const Case cases[] = {
      {vst::effGetInputProperties, 0, "In 1", "In1", 3},
      {vst::effGetInputProperties, 1, "In 2", "In2", 1},
      {vst::effGetOutputProperties, 0, "Out 1", "Out1", 3},
      {vst::effGetOutputProperties, 1, "Out 2", "Out2", 1},
  };
  for (const Case& c : cases) {
    vst::VstPinProperties pin;
    std::memset(&pin, 0x5A, sizeof pin);
    ASSERT_EQ(dispatch(c.opcode, c.index, 0, &pin), 1);
    EXPECT_STREQ(pin.label, c.label);
    EXPECT_STREQ(pin.shortLabel, c.shortLabel);
    EXPECT_EQ(pin.flags, c.flags);
    EXPECT_EQ(pin.arrangementType, 0);
    EXPECT_EQ(pin.label[63], 0);
    for (char byte : pin.future) EXPECT_EQ(byte, 0);
  }
}

TEST_F(HostShellTest, ParameterProperties) {
  struct Case {
    int32_t index;
    const char* label;
    const char* shortLabel;
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t step;
  };
  const Case cases[] = {
      {kVolume, "Volume", "Volume", 0, 0, 0, 0},    {kSoftClip, "Soft Clip", "Soft Cl", 1, 0, 0, 0},
      {kTrigger, "Trigger", "Trigger", 0, 0, 0, 0}, {kBeats, "Beats", "Beats", 0, 0, 0, 0},
      {kSeed, "Seed", "Seed", 0, 0, 0, 0},          {kModulatorWeight, "Modulator Weight", "Modulat", 0, 0, 0, 0},
      {910, "SHUF 64", "SHUF 64", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    vst::VstParameterProperties properties;
    std::memset(&properties, 0x5A, sizeof properties);
    ASSERT_EQ(dispatch(vst::effGetParameterProperties, c.index, 0, &properties), 1);
    EXPECT_STREQ(properties.label, c.label);
    EXPECT_STREQ(properties.shortLabel, c.shortLabel);
    EXPECT_EQ(properties.flags, c.flags) << c.index;
    EXPECT_EQ(properties.minInteger, c.minInteger) << c.index;
    EXPECT_EQ(properties.maxInteger, c.maxInteger) << c.index;
    EXPECT_EQ(properties.stepInteger, c.step) << c.index;
    EXPECT_EQ(properties.largeStepInteger, c.step) << c.index;
    EXPECT_EQ(properties.stepFloat, 0.0f);
    EXPECT_EQ(properties.category, 0);
    EXPECT_EQ(properties.categoryLabel[0], 0);
    for (char byte : properties.future) EXPECT_EQ(byte, 0);
  }
}

TEST_F(HostShellTest, SetParameterClampsAndIgnoresBadIndicesAndNonFiniteValues) {
  struct Case {
    float value;
    float stored;
  };
  const float infinity = std::numeric_limits<float>::infinity();
  const Case cases[] = {{0.3f, 0.3f},          {1.7f, 1.0f},     {-0.2f, 0.0f},     {0.6f, 0.6f},
                        {std::nanf(""), 0.6f}, {infinity, 0.6f}, {-infinity, 0.6f}, {-std::nanf(""), 0.6f}};
  for (const Case& c : cases) {
    plugin->setParameter(kMix, c.value);
    EXPECT_FLOAT_EQ(plugin->getParameter(kMix), c.stored) << c.value;
  }
  const float before910 = plugin->getParameter(910);
  for (int32_t index :
       {kParameterCount, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
    plugin->setParameter(index, 1.0f);
    EXPECT_EQ(plugin->getParameter(index), 0.0f) << index;
  }
  EXPECT_EQ(plugin->getParameter(910), before910);
}

TEST_F(HostShellTest, TextToParameter) {
  struct Case {
    int32_t index;
    const char* text;
    intptr_t answer;
    float normalized;  // afterwards
  };
  const Case cases[] = {
      {kTrigger, "Latch", 1, 2.0f / 3.0f},
      {kTrigger, "2", 0, 2.0f / 3.0f},
      {kTrigger, "latch", 0, 2.0f / 3.0f},
      {kTrigger, "Host", 1, 0.0f},
      {kTrigger, "Host ", 0, 0.0f},
      {kMix, " 0.25 %", 1, 0.0f},  // the nearest percentage Mix shows
      {kMix, " 25 %", 1, 0.25f},
      {kMix, "25 apples", 1, 1.0f},  // a number and no unit: the plain value
      {kMix, "632 Hz", 0, 1.0f},
      {kMix, "25 %", 1, 0.25f},
      {kMix, "dB 0.5", 0, 0.25f},
      {kMix, "", 0, 0.25f},
      {kMix, "nan", 0, 0.25f},
      {kMix, "inf", 0, 0.25f},
      {kMix, "-infinity", 0, 0.25f},
      {kMix, "1e999", 0, 0.25f},
      {kMix, "1e100", 0, 0.25f},
      {kMix, "7", 1, 1.0f},
      {kMix, "-3", 1, 0.0f},
      {kBeats, "6", 1, 5.0f / 7.0f},
      {kSoftClip, "1", 1, 1.0f},
      {kSoftClip, "0.2", 1, 0.0f},
  };
  for (const Case& c : cases) {
    std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
    EXPECT_EQ(dispatch(vst::effString2Parameter, c.index, 0, text.data()), c.answer)
        << c.index << " \"" << c.text << '"';
    EXPECT_FLOAT_EQ(plugin->getParameter(c.index), c.normalized) << c.index << " \"" << c.text << '"';
  }
  char text[] = "0.5";
  EXPECT_EQ(dispatch(vst::effString2Parameter, kParameterCount, 0, text), 0);
  EXPECT_EQ(dispatch(vst::effString2Parameter, -1, 0, text), 0);
}

TEST_F(HostShellTest, EventListsOfAnyShapeAreAccepted) {
  fz::testing::VstEventList large;
  for (int i = 0; i < 1030; ++i) large.addMidi(i % 300, 0x90, 60, 100);
  EXPECT_EQ(dispatch(vst::effProcessEvents, 0, 0, large.list()), 1);

  fz::testing::VstEventList odd;
  odd.addNull();
  odd.addSysEx(2);
  odd.addMidi(-5, 0x80, 60, 0);
  odd.addMidi(100000, 0xF8);
  odd.addNull();
  EXPECT_EQ(dispatch(vst::effProcessEvents, 0, 0, odd.list()), 1);

  fz::testing::VstEventList empty;
  vst::VstEvents* negative = empty.list();
  negative->numEvents = -3;
  EXPECT_EQ(dispatch(vst::effProcessEvents, 0, 0, negative), 1);

  std::vector<float> left(256, 0.25f), right(256, -0.25f), outLeft(256), outRight(256);
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  plugin->process(inputs, outputs, 256);
  for (float sample : outLeft) ASSERT_TRUE(std::isfinite(sample));
}

TEST_F(HostShellTest, BlocksWithoutSamplesLeaveTheOutputsUntouched) {
  std::vector<float> left(64, 0.5f), right(64, 0.5f), outLeft(64, 7.0f), outRight(64, 7.0f);
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  for (int32_t frames : {0, -1, -64, std::numeric_limits<int32_t>::min()}) {
    plugin->process(inputs, outputs, frames);
  }
  EXPECT_EQ(outLeft, std::vector<float>(64, 7.0f));
  EXPECT_EQ(outRight, std::vector<float>(64, 7.0f));
}

TEST_F(HostShellTest, MissingBuffersAreSurvived) {
  std::vector<float> left(64, 0.5f), outLeft(64, 7.0f);
  float* nullChannels[] = {nullptr, nullptr};
  float* someInputs[] = {left.data(), nullptr};
  float* someOutputs[] = {outLeft.data(), nullptr};
  plugin->process(nullptr, nullptr, 64);
  plugin->process(nullptr, nullptr, std::numeric_limits<int32_t>::max());
  plugin->process(nullChannels, nullChannels, 64);
  plugin->process(someInputs, nullChannels, 64);
  plugin->process(nullptr, someOutputs, 64);
  for (float sample : outLeft) EXPECT_TRUE(std::isfinite(sample));
  plugin->process(someInputs, someOutputs, 64);
  for (float sample : outLeft) EXPECT_TRUE(std::isfinite(sample));
}

TEST_F(HostShellTest, LongBlocksAreProcessed) {
  constexpr int32_t kFrames = 1 << 15;
  std::vector<float> left(kFrames, 0.25f), right(kFrames, 0.25f), outLeft(kFrames), outRight(kFrames);
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  plugin->process(inputs, outputs, kFrames);
  for (float sample : outRight) ASSERT_TRUE(std::isfinite(sample));
}

TEST_F(HostShellTest, TimeInformationIsRequestedEveryBlock) {
  std::vector<float> left(32), right(32);
  float* buffers[] = {left.data(), right.data()};
  plugin->hostCallCounts.clear();
  for (int i = 0; i < 3; ++i) plugin->process(buffers, buffers, 32);
  EXPECT_EQ(plugin->hostCallCounts[vst::audioMasterGetTime], 3);
  EXPECT_EQ(plugin->hostCallCounts.size(), 1u);
}

}  // namespace
