// Dispatcher answers that depend on the plug-in's identity flags, and the text copy rule.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/FrizzetInspector.h"
#include "tests/support/RecordingPlugin.h"
#include "vst2/Dispatcher.h"

using fz::testing::RecordingPlugin;
using fz::testing::RecordOwner;

using namespace fz;
namespace vst = drel::vst2;

namespace {

struct Flags {
  bool isSynth;
  bool receivesMidi;
  bool sendsMidi;
};

struct FlagCase {
  Flags flags;
  intptr_t receiveEvents;
  intptr_t sendEvents;
  intptr_t midiInputs;
  intptr_t midiOutputs;
  intptr_t category;
};

TEST(DispatcherTest, MidiAndCategoryAnswersFollowTheIdentityFlags) {
  const FlagCase cases[] = {
      {{false, false, false}, -1, -1, 0, 0, vst::kPlugCategEffect},
      {{true, false, false}, 1, -1, 16, 0, vst::kPlugCategSynth},
      {{false, true, false}, 1, -1, 16, 0, vst::kPlugCategEffect},
      {{false, false, true}, -1, 1, 0, 16, vst::kPlugCategEffect},
  };
  for (const FlagCase& c : cases) {
    RecordingPlugin plugin;
    RecordOwner record(plugin);
    plugin.editableIdentity().isSynth = c.flags.isSynth;
    plugin.editableIdentity().receivesMidi = c.flags.receivesMidi;
    plugin.editableIdentity().sendsMidi = c.flags.sendsMidi;
    const auto ask = [&](int32_t opcode, const char* text = nullptr) {
      return drel::vst2::dispatch(record.effect, opcode, 0, 0, const_cast<char*>(text), 0.0f);
    };
    SCOPED_TRACE(std::to_string(c.flags.isSynth) + std::to_string(c.flags.receivesMidi) +
                 std::to_string(c.flags.sendsMidi));
    EXPECT_EQ(ask(vst::effCanDo, "receiveVstEvents"), c.receiveEvents);
    EXPECT_EQ(ask(vst::effCanDo, "receiveVstMidiEvent"), c.receiveEvents);
    EXPECT_EQ(ask(vst::effCanDo, "sendVstEvents"), c.sendEvents);
    EXPECT_EQ(ask(vst::effCanDo, "sendVstMidiEvent"), c.sendEvents);
    EXPECT_EQ(ask(vst::effGetNumMidiInputChannels), c.midiInputs);
    EXPECT_EQ(ask(vst::effGetNumMidiOutputChannels), c.midiOutputs);
    EXPECT_EQ(ask(vst::effGetPlugCategory), c.category);
  }
}

TEST(DispatcherTest, PinsPairIntoStereoByTwos) {
  RecordingPlugin plugin;
  RecordOwner record(plugin);
  plugin.editableIdentity().numInputs = 3;
  struct Case {
    int32_t index;
    const char* label;
    const char* shortLabel;
    int32_t flags;
  };
  const Case cases[] = {{0, "In 1", "In1", 3}, {1, "In 2", "In2", 1}, {2, "In 3", "In3", 1}};
  for (const Case& c : cases) {
    vst::VstPinProperties pin;
    std::memset(&pin, 0x5A, sizeof pin);
    ASSERT_EQ(drel::vst2::dispatch(record.effect, vst::effGetInputProperties, c.index, 0, &pin, 0.0f), 1);
    EXPECT_STREQ(pin.label, c.label);
    EXPECT_STREQ(pin.shortLabel, c.shortLabel);
    EXPECT_EQ(pin.flags, c.flags);
    EXPECT_EQ(pin.arrangementType, 0);
    EXPECT_EQ(pin.future[47], 0);
  }
}

TEST(DispatcherTest, CloseDeletesTheInstanceWithItsPluginAndFreesTheRecord) {
  static int destroyed = 0;
  struct CountingPlugin : RecordingPlugin {
    ~CountingPlugin() override { ++destroyed; }
  };
  auto plugin = std::make_unique<CountingPlugin>();
  auto* instance = new drel::vst2::VstInstance(*plugin, nullptr);
  instance->ownedPlugin = std::move(plugin);
  auto* effect = static_cast<vst::AEffect*>(std::calloc(1, sizeof(vst::AEffect)));
  effect->object = instance;
  instance->effect = effect;
  EXPECT_EQ(drel::vst2::dispatch(effect, vst::effClose, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(DispatcherTest, RecordWithoutPluginAnswersZero) {
  vst::AEffect effect{};
  char text[64] = "untouched";
  for (int32_t opcode : {vst::effClose, vst::effGetEffectName, vst::effGetVstVersion, vst::effCanDo}) {
    EXPECT_EQ(drel::vst2::dispatch(&effect, opcode, 0, 0, text, 0.0f), 0);
  }
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(drel::vst2::dispatch(nullptr, vst::effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
}

struct ProgramNameCase {
  std::vector<drel::Program> programs;
  int32_t current;
  int32_t opcode;
  int32_t index;
  intptr_t answer;
  const char* text;  // null: nothing written
};

TEST(DispatcherTest, ProgramNames) {
  const std::string longName = "A program name of thirty chars";
  ASSERT_EQ(longName.size(), 30u);
  const std::vector<drel::Program> none;
  const std::vector<drel::Program> two = {{"First", {}}, {longName, {}}};
  const ProgramNameCase cases[] = {
      {none, 0, vst::effGetProgramName, 0, 0, "Default"},
      {none, 0, vst::effGetProgramNameIndexed, 0, 1, "Default"},
      {none, 0, vst::effGetProgramNameIndexed, 1, 0, nullptr},
      {none, 0, vst::effGetProgramNameIndexed, -1, 0, nullptr},
      {two, 0, vst::effGetProgramName, 0, 0, "First"},
      {two, 1, vst::effGetProgramName, 0, 0, "A program name of thirty"},
      {two, 5, vst::effGetProgramName, 0, 0, ""},
      {two, -1, vst::effGetProgramName, 0, 0, ""},
      {two, 0, vst::effGetProgramNameIndexed, 1, 1, "A program name of thirty"},
      {two, 0, vst::effGetProgramNameIndexed, 2, 0, nullptr},
  };
  for (const ProgramNameCase& c : cases) {
    RecordingPlugin plugin;
    RecordOwner record(plugin);
    plugin.editablePrograms() = c.programs;
    drel::PluginInspector::setCurrentProgram(plugin, c.current);
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(drel::vst2::dispatch(record.effect, c.opcode, c.index, 0, buffer, 0.0f), c.answer);
    if (c.text == nullptr) {
      EXPECT_EQ(buffer[0], '#');
    } else {
      EXPECT_STREQ(buffer, c.text);
      EXPECT_EQ(buffer[std::strlen(c.text) + 1], '#');
    }
  }
  RecordingPlugin plugin;
  RecordOwner record(plugin);
  EXPECT_EQ(drel::vst2::dispatch(record.effect, vst::effGetProgramNameIndexed, 0, 0, nullptr, 0.0f), 1);
}

TEST(DispatcherTest, ChoiceWithoutNamesTakesNoText) {
  RecordingPlugin plugin;
  RecordOwner record(plugin);
  const int32_t index = plugin.parameters.add(makeChoiceParameter("none", "None", {}, 0));
  char text[] = "0";
  EXPECT_EQ(drel::vst2::dispatch(record.effect, vst::effString2Parameter, index, 0, text, 0.0f), 0);
  EXPECT_TRUE(plugin.changes.empty());
}

TEST(DispatcherTest, TextToParameterTellsThePluginThePlainValue) {
  RecordingPlugin plugin;
  RecordOwner record(plugin);
  char text[] = "Latch";
  ASSERT_EQ(drel::vst2::dispatch(record.effect, vst::effString2Parameter, RecordingPlugin::kChoice, 0, text, 0.0f), 1);
  ASSERT_EQ(plugin.changes.size(), 1u);
  EXPECT_EQ(plugin.changes[0].index, RecordingPlugin::kChoice);
  EXPECT_EQ(plugin.changes[0].plain, 2.0f);
}

TEST(DispatcherTest, PluginTextsComeFirstAndAreCutToTheLimit) {
  struct TextPlugin : RecordingPlugin {
    bool getParameterDisplay(int32_t index, char* text, float plain) override {
      if (index != kContinuous) return false;
      std::snprintf(text, drel::kTextBufferSize, "%.3f and a long tail of forty characters", plain);
      return true;
    }
  };
  TextPlugin plugin;
  RecordOwner record(plugin);
  plugin.parameters.setNormalized(RecordingPlugin::kContinuous, 0.5f);
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  drel::vst2::dispatch(record.effect, vst::effGetParamDisplay, RecordingPlugin::kContinuous, 0, buffer, 0.0f);
  EXPECT_STREQ(buffer, "0.500 and a long tail of forty ");
  EXPECT_EQ(buffer[32], '#');
  drel::vst2::dispatch(record.effect, vst::effGetParamDisplay, RecordingPlugin::kToggle, 0, buffer, 0.0f);
  EXPECT_STREQ(buffer, "Off");
}

TEST(CopyTextTest, CopiesUpToTheLimitAndTerminatesRightAfter) {
  struct Case {
    const char* source;
    size_t limit;
    const char* expected;
  };
  const Case cases[] = {{"Default", 24, "Default"},
                        {"abcdefghijklmnopqrstuvwxyz0123", 24, "abcdefghijklmnopqrstuvwx"},
                        {"exactly", 7, "exactly"},
                        {"", 5, ""},
                        {"cut", 0, ""}};
  for (const Case& c : cases) {
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    drel::vst2::copyText(buffer, c.source, c.limit);
    EXPECT_STREQ(buffer, c.expected);
    const size_t length = std::strlen(c.expected);
    EXPECT_EQ(buffer[length + 1], '#') << "written beyond the terminator";
  }
}

}  // namespace
