// The base class's block wrapper, resume, program selection and MIDI queue, driven through the
// dispatcher with a plug-in that records what it is asked to do.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plugin/FloatingPointMode.h"
#include "plugin/Log.h"
#include "tests/support/FrizzetInspector.h"
#include "tests/support/RecordingPlugin.h"
#include "tests/support/VstEventList.h"
#include "vst2/Dispatcher.h"

using fz::testing::RecordingPlugin;
using fz::testing::RecordOwner;
using fz::testing::VstEventList;
using Calls = std::vector<std::string>;

namespace vst = drel::vst2;

namespace {

class PluginBaseTest : public ::testing::Test {
 protected:
  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return drel::vst2::dispatch(record.effect, opcode, index, value, ptr, opt);
  }

  // Runs one block on two stereo buffers of the given length, out of place.
  void runBlock(int32_t frames) {
    std::vector<float> inL(static_cast<size_t>(frames), 0.5f), inR(inL), outL(inL), outR(inL);
    float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    record.instance.processBlock(inputs, outputs, frames);
  }

  void queue(VstEventList& list) { EXPECT_EQ(dispatch(vst::effProcessEvents, 0, 0, list.list()), 1); }

  RecordingPlugin plugin;
  RecordOwner record{plugin};
};

TEST_F(PluginBaseTest, ResumeTwicePreparesOnceAndResetsTwice) {
  dispatch(vst::effSetSampleRate, 0, 0, nullptr, 48000.0f);
  dispatch(vst::effSetBlockSize, 0, 256);
  dispatch(vst::effMainsChanged, 0, 1);
  dispatch(vst::effMainsChanged, 0, 1);
  dispatch(vst::effMainsChanged, 0, 0);
  EXPECT_EQ(plugin.calls, (Calls{"prepare 48000 256", "reset", "reset"}));
}

TEST_F(PluginBaseTest, ResumePassesAStoredBlockSizeOfZeroAsItIs) {
  dispatch(vst::effSetBlockSize, 0, 0);
  dispatch(vst::effMainsChanged, 0, 1);
  EXPECT_EQ(plugin.calls, (Calls{"prepare 44100 0", "reset"}));
}

TEST_F(PluginBaseTest, FirstBlockPreparesWithStoredBlockSizeThenRaisesIt) {
  runBlock(512);
  EXPECT_EQ(plugin.maxBlockSize(), 512);
  runBlock(64);
  EXPECT_EQ(plugin.maxBlockSize(), 512);
  EXPECT_EQ(plugin.calls, (Calls{"prepare 44100 128", "process 512", "process 64"}));
}

TEST_F(PluginBaseTest, BlockPreparesWithItsLengthWhenNoBlockSizeIsStored) {
  dispatch(vst::effSetBlockSize, 0, -4);
  runBlock(100);
  EXPECT_EQ(plugin.calls, (Calls{"prepare 44100 100", "process 100"}));
}

TEST_F(PluginBaseTest, SampleRateChangePreparesAgainBeforeTheNextBlock) {
  runBlock(32);
  dispatch(vst::effSetSampleRate, 0, 0, nullptr, 96000.0f);
  runBlock(32);
  EXPECT_EQ(plugin.calls, (Calls{"prepare 44100 128", "process 32", "prepare 96000 128", "process 32"}));
  EXPECT_EQ(plugin.lastContext.sampleRate, 96000.0);
}

// What a host announces while running keeps what was prepared: the block size plays no part in
// preparing, and an unchanged rate needs nothing new. Rates that are not finite numbers above 0
// are ignored.
TEST_F(PluginBaseTest, OnlyAChangedValidRateIsPreparedAgain) {
  runBlock(32);
  dispatch(vst::effSetBlockSize, 0, 64);
  dispatch(vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
  for (const float rate :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -48000.0f}) {
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate);
  }
  runBlock(32);
  EXPECT_EQ(plugin.calls, (Calls{"prepare 44100 128", "process 32", "process 32"}));
  EXPECT_EQ(plugin.currentSampleRate(), 44100.0);
}

// A prepare that fails is tried again only at the next change of rate or at a resume, never at
// every block; the blocks still reach the plug-in, which passes its input through meanwhile.
TEST_F(PluginBaseTest, AFailedPrepareIsRetriedAtARateChangeOrResume) {
  plugin.prepareSucceeds = false;
  runBlock(32);
  runBlock(32);
  dispatch(vst::effSetSampleRate, 0, 0, nullptr, 48000.0f);
  runBlock(32);
  plugin.prepareSucceeds = true;
  dispatch(vst::effMainsChanged, 0, 1);
  runBlock(32);
  EXPECT_EQ(plugin.calls, (Calls{"prepare 44100 128", "process 32", "process 32", "prepare 48000 128", "process 32",
                                 "prepare 48000 128", "reset", "process 32"}));
  EXPECT_TRUE(plugin.isPrepared());
}

TEST_F(PluginBaseTest, TwoProgramSelectionsCauseOneResetBeforeTheNextBlock) {
  plugin.editablePrograms() = {{"One", {0.25f}}, {"Two", {0.75f, 2.0f}}};
  runBlock(16);
  plugin.calls.clear();
  dispatch(vst::effSetProgram, 0, 0);
  dispatch(vst::effSetProgram, 0, 1);
  runBlock(16);
  runBlock(16);
  EXPECT_EQ(plugin.calls, (Calls{"reset", "process 16", "process 16"}));
}

TEST_F(PluginBaseTest, ProgramSelectionStoresItsValuesAndKeepsTheRest) {
  plugin.editablePrograms() = {{"Short", {0.25f}}, {"Long", {0.75f, 2.0f, 1.0f, 8.0f, 99.0f}}};
  dispatch(vst::effSetProgram, 0, 1);
  EXPECT_EQ(dispatch(vst::effGetProgram), 1);
  EXPECT_FLOAT_EQ(plugin.parameters.normalized(RecordingPlugin::kChoice), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(plugin.parameters.normalized(RecordingPlugin::kInteger), 1.0f);

  plugin.changes.clear();
  dispatch(vst::effSetProgram, 0, 0);
  EXPECT_FLOAT_EQ(plugin.parameters.normalized(RecordingPlugin::kContinuous), 0.25f);
  EXPECT_FLOAT_EQ(plugin.parameters.normalized(RecordingPlugin::kChoice), 2.0f / 3.0f);
  ASSERT_EQ(plugin.changes.size(), 1u);
  EXPECT_EQ(plugin.changes[0].index, 0);
  EXPECT_FLOAT_EQ(plugin.changes[0].plain, 0.25f);
}

TEST_F(PluginBaseTest, ProgramSelectionOutsideTheListChangesNothing) {
  plugin.editablePrograms() = {{"One", {0.25f}}};
  for (intptr_t index : {intptr_t{-1}, intptr_t{1}}) {
    dispatch(vst::effSetProgram, 0, index);
  }
  EXPECT_EQ(dispatch(vst::effGetProgram), 0);
  EXPECT_FLOAT_EQ(plugin.parameters.normalized(RecordingPlugin::kContinuous), 1.0f);
  EXPECT_FALSE(plugin.takePendingReset());
}

TEST_F(PluginBaseTest, EventsAreSortedStablyAndClampedIntoTheBlock) {
  VstEventList list;
  list.addMidi(600, 0x90, 1);
  list.addMidi(10, 0x90, 2);
  list.addMidi(-5, 0x80, 3);
  list.addMidi(10, 0x80, 4);
  list.addMidi(511, 0xB0, 5);
  queue(list);
  runBlock(512);

  struct Expected {
    int32_t deltaFrames;
    uint8_t data1;
  };
  // Sorted by the delivered offsets first, so the late event stays behind the one at 511.
  const Expected expected[] = {{0, 3}, {10, 2}, {10, 4}, {511, 5}, {511, 1}};
  ASSERT_EQ(plugin.seenEvents.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(plugin.seenEvents[i].deltaFrames, expected[i].deltaFrames) << i;
    EXPECT_EQ(plugin.seenEvents[i].data1, expected[i].data1) << i;
  }
  EXPECT_EQ(drel::PluginInspector::queuedMidi(plugin).count, 0);
}

TEST_F(PluginBaseTest, MessageLengthFollowsTheStatusByte) {
  struct Case {
    uint8_t status;
    uint8_t length;
  };
  const Case cases[] = {{0x80, 3}, {0x90, 3}, {0xB3, 3}, {0xC5, 2}, {0xD0, 2}, {0xDF, 2}, {0xE0, 3},
                        {0xF0, 1}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF6, 1}, {0xF8, 1}, {0xFF, 1}};
  VstEventList list;
  for (const Case& c : cases) list.addMidi(0, c.status, 0x40, 0x7F);
  queue(list);
  ASSERT_EQ(drel::PluginInspector::queuedMidi(plugin).count, static_cast<int32_t>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const drel::MidiEvent& event = drel::PluginInspector::queuedMidi(plugin).events[i];
    EXPECT_EQ(event.status, cases[i].status);
    EXPECT_EQ(event.length, cases[i].length) << std::hex << int{cases[i].status};
    EXPECT_EQ(event.data1, 0x40);
    EXPECT_EQ(event.data2, 0x7F);
  }
}

TEST_F(PluginBaseTest, QueueHoldsAtMost1024EventsAcrossCalls) {
  VstEventList first;
  for (int i = 0; i < 1000; ++i) first.addMidi(i, 0x90, static_cast<uint8_t>(i & 0x7F));
  queue(first);
  VstEventList second;
  for (int i = 0; i < 30; ++i) second.addMidi(1000 + i, 0x80);
  queue(second);
  EXPECT_EQ(drel::PluginInspector::queuedMidi(plugin).count, drel::kMidiQueueCapacity);
  EXPECT_EQ(drel::PluginInspector::queuedMidi(plugin).events[1023].deltaFrames, 1023);
}

TEST_F(PluginBaseTest, NullEntriesAndSysExAreSkipped) {
  VstEventList list;
  list.addNull();
  list.addSysEx(3);
  list.addMidi(7, 0x90, 60, 100);
  list.addNull();
  queue(list);
  ASSERT_EQ(drel::PluginInspector::queuedMidi(plugin).count, 1);
  EXPECT_EQ(drel::PluginInspector::queuedMidi(plugin).events[0].deltaFrames, 7);
  EXPECT_EQ(dispatch(vst::effProcessEvents, 0, 0, nullptr), 1);
  VstEventList empty;
  queue(empty);
  EXPECT_EQ(drel::PluginInspector::queuedMidi(plugin).count, 1);
}

TEST_F(PluginBaseTest, ResumeEmptiesTheQueue) {
  VstEventList list;
  list.addMidi(0, 0x90, 60, 100);
  queue(list);
  dispatch(vst::effMainsChanged, 0, 1);
  EXPECT_EQ(drel::PluginInspector::queuedMidi(plugin).count, 0);
}

TEST_F(PluginBaseTest, OutputsAreClearedUnlessProcessedInPlace) {
  std::vector<float> left(8, 0.5f), right(8, 0.25f), separate(8, 0.75f);
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {left.data(), separate.data()};
  record.instance.processBlock(inputs, outputs, 8);
  ASSERT_EQ(plugin.outputsAtStart.size(), 2u);
  EXPECT_EQ(plugin.outputsAtStart[0], std::vector<float>(8, 0.5f));
  EXPECT_EQ(plugin.outputsAtStart[1], std::vector<float>(8, 0.0f));
}

TEST_F(PluginBaseTest, WithoutInputsEveryOutputIsClearedAndNullChannelsAreSkipped) {
  std::vector<float> left(8, 0.5f);
  float* outputs[] = {left.data(), nullptr};
  record.instance.processBlock(nullptr, outputs, 8);
  EXPECT_EQ(plugin.outputsAtStart[0], std::vector<float>(8, 0.0f));
  EXPECT_TRUE(plugin.outputsAtStart[1].empty());
  record.instance.processBlock(nullptr, nullptr, 8);
  EXPECT_EQ(plugin.calls.back(), "process 8");
}

TEST_F(PluginBaseTest, BlocksWithoutSamplesAreSkipped) {
  for (int32_t frames : {0, -1, std::numeric_limits<int32_t>::min()}) {
    record.instance.processBlock(nullptr, nullptr, frames);
  }
  EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(PluginBaseTest, FlushToZeroHoldsInsideTheBlockAndIsRestoredAfter) {
  const drel::FloatingPointControl before = drel::readFloatingPointControl();
  ASSERT_FALSE(drel::flushToZeroEnabled());
  runBlock(4);
  EXPECT_TRUE(plugin.flushToZeroInside);
  EXPECT_EQ(drel::readFloatingPointControl(), before);
#if defined(__x86_64__)
  // Emulated ARM keeps the mode bit without flushing, so the product is checked natively only.
  EXPECT_EQ(plugin.denormalProductInside, 0.0f);
  volatile float tiny = 1.0e-30f;
  volatile float factor = 1.0e-10f;
  EXPECT_NE(tiny * factor, 0.0f);
#endif
}

TEST(FloatingPointModeTest, GuardRestoresTheStateItFound) {
  const drel::FloatingPointControl before = drel::readFloatingPointControl();
  drel::writeFloatingPointControl(before | drel::kFlushToZeroBits);
  {
    drel::ScopedFlushToZero guard;
    EXPECT_TRUE(drel::flushToZeroEnabled());
  }
  EXPECT_TRUE(drel::flushToZeroEnabled());
  drel::writeFloatingPointControl(before);
  EXPECT_EQ(drel::readFloatingPointControl(), before);
}

// Answers the time request from a record and counts what the plug-in asked for.
struct TimeHost {
  static intptr_t callback(vst::AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float) {
    if (opcode != vst::audioMasterGetTime) return 0;
    ++requests;
    lastIndex = index;
    lastValue = value;
    lastPointer = ptr;
    return answerNull ? 0 : reinterpret_cast<intptr_t>(&time);
  }
  static inline vst::VstTimeInfo time{};
  static inline bool answerNull = false;
  static inline int requests = 0;
  static inline int32_t lastIndex = -1;
  static inline intptr_t lastValue = 0;
  static inline void* lastPointer = nullptr;
};

TEST_F(PluginBaseTest, TimeInformationFillsTheContextByItsFlags) {
  TimeHost::time = vst::VstTimeInfo{};
  TimeHost::time.samplePos = 4800.0;
  TimeHost::time.ppqPos = 3.5;
  TimeHost::time.tempo = 140.0;
  TimeHost::time.barStartPos = 2.0;
  TimeHost::time.cycleStartPos = 1.0;
  TimeHost::time.cycleEndPos = 9.0;
  TimeHost::time.timeSigNumerator = 7;
  TimeHost::time.timeSigDenominator = 8;
  TimeHost::answerNull = false;
  TimeHost::requests = 0;
  record.instance.host = TimeHost::callback;

  struct Case {
    int32_t flags;
    bool playing, recording, cycleActive;
    double tempo, ppqPos, barStartPos, cycleEndPos;
    int32_t numerator;
  };
  const Case cases[] = {
      {0, false, false, false, 120.0, 0.0, 0.0, 0.0, 4},
      {vst::kVstTransportPlaying | vst::kVstTempoValid | vst::kVstPpqPosValid, true, false, false, 140.0, 3.5, 0.0, 0.0,
       4},
      {vst::kVstTransportRecording | vst::kVstTransportCycleActive | vst::kVstBarsValid | vst::kVstCyclePosValid |
           vst::kVstTimeSigValid,
       false, true, true, 120.0, 0.0, 2.0, 9.0, 7},
  };
  for (const Case& c : cases) {
    TimeHost::time.flags = c.flags;
    runBlock(8);
    const drel::ProcessContext& context = plugin.lastContext;
    EXPECT_TRUE(context.time.known);
    EXPECT_EQ(context.time.playing, c.playing);
    EXPECT_EQ(context.time.recording, c.recording);
    EXPECT_EQ(context.time.looping, c.cycleActive);
    EXPECT_EQ(context.time.tempoKnown, (c.flags & vst::kVstTempoValid) != 0);
    EXPECT_EQ(context.time.beatPositionKnown, (c.flags & vst::kVstPpqPosValid) != 0);
    EXPECT_EQ(context.time.tempo, c.tempo);
    EXPECT_EQ(context.time.beatPosition, c.ppqPos);
    EXPECT_EQ(context.time.barStart, c.barStartPos);
    EXPECT_EQ(context.time.loopEnd, c.cycleEndPos);
    EXPECT_EQ(context.time.framePosition, 4800.0);
    EXPECT_EQ(context.time.timeSignatureNumerator, c.numerator);
  }
  EXPECT_EQ(TimeHost::requests, 3);
  EXPECT_EQ(TimeHost::lastIndex, 0);
  EXPECT_EQ(TimeHost::lastValue, 0x3e00);
  EXPECT_EQ(TimeHost::lastPointer, nullptr);
}

TEST_F(PluginBaseTest, WithoutATimeRecordTheDefaultsHold) {
  TimeHost::answerNull = true;
  record.instance.host = TimeHost::callback;
  runBlock(8);
  const drel::ProcessContext& context = plugin.lastContext;
  EXPECT_FALSE(context.time.known);
  EXPECT_FALSE(context.time.playing);
  EXPECT_EQ(context.time.tempo, 120.0);
  EXPECT_EQ(context.time.framePosition, 0.0);
  EXPECT_EQ(context.time.timeSignatureNumerator, 4);
  EXPECT_EQ(context.time.timeSignatureDenominator, 4);
  TimeHost::answerNull = false;
}

// Receives the plug-in's outgoing MIDI.
struct MidiSink {
  static intptr_t callback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
    if (opcode != vst::audioMasterProcessEvents) return 0;
    const auto* list = static_cast<const vst::VstEvents*>(ptr);
    vst::VstEvent* const* pointers = list->events;
    received.clear();
    for (int32_t i = 0; i < list->numEvents; ++i) {
      received.push_back(*reinterpret_cast<const vst::VstMidiEvent*>(pointers[i]));
    }
    ++calls;
    return 1;
  }
  static inline std::vector<vst::VstMidiEvent> received;
  static inline int calls = 0;
};

TEST_F(PluginBaseTest, OutgoingMidiIsSentOnlyWhenThePluginSendsMidi) {
  MidiSink::calls = 0;
  record.instance.host = MidiSink::callback;
  plugin.eventsToSend = {{5, 0x90, 60, 100, 3}, {9, 0xC0, 7, 0, 2}};
  runBlock(16);
  EXPECT_EQ(MidiSink::calls, 0);

  plugin.editableIdentity().sendsMidi = true;
  runBlock(16);
  ASSERT_EQ(MidiSink::calls, 1);
  ASSERT_EQ(MidiSink::received.size(), 2u);
  const vst::VstMidiEvent& event = MidiSink::received[1];
  EXPECT_EQ(event.type, vst::kVstMidiType);
  EXPECT_EQ(event.byteSize, 32);
  EXPECT_EQ(event.deltaFrames, 9);
  EXPECT_EQ(event.flags, 0);
  EXPECT_EQ(static_cast<uint8_t>(event.midiData[0]), 0xC0);
  EXPECT_EQ(event.midiData[1], 7);
  EXPECT_EQ(event.midiData[3], 0);
  EXPECT_EQ(plugin.outgoing().count, 0);
}

TEST_F(PluginBaseTest, GenericTextIsShownWithoutAnOverride) {
  struct Case {
    int32_t index;
    float normalized;
    const char* text;
  };
  const Case cases[] = {{RecordingPlugin::kContinuous, 0.25f, "0.25"},
                        {RecordingPlugin::kChoice, 1.0f / 3.0f, "Gate"},
                        {RecordingPlugin::kToggle, 1.0f, "On"},
                        {RecordingPlugin::kInteger, 1.0f, "8"}};
  for (const Case& c : cases) {
    plugin.parameters.setNormalized(c.index, c.normalized);
    char text[drel::kTextBufferSize];
    plugin.displayText(c.index, text);
    EXPECT_STREQ(text, c.text);
  }
  char text[drel::kTextBufferSize] = "untouched";
  plugin.displayText(4, text);
  EXPECT_STREQ(text, "");
}

TEST_F(PluginBaseTest, StoredValuesAreClampedAndNonFiniteValuesRejected) {
  struct Case {
    float value;
    float stored;
  };
  const float infinity = std::numeric_limits<float>::infinity();
  const Case cases[] = {{1.7f, 1.0f},          {-0.2f, 0.0f},    {0.4f, 0.4f},
                        {std::nanf(""), 0.4f}, {infinity, 0.4f}, {-infinity, 0.4f}};
  for (const Case& c : cases) {
    plugin.storeNormalized(RecordingPlugin::kContinuous, c.value);
    EXPECT_FLOAT_EQ(plugin.parameters.normalized(RecordingPlugin::kContinuous), c.stored) << c.value;
  }
  EXPECT_EQ(plugin.changes.size(), 3u);
}

TEST(LogMessageTest, WritesExactlyOneLine) {
  ::testing::internal::CaptureStderr();
  drel::logMessage("Frizzet: parameter count mismatch %d vs %d", 910, 911);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[plugin] Frizzet: parameter count mismatch 910 vs 911\n");
}

}  // namespace
