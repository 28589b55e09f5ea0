// The plug-in's process entry: the input copy, MIDI note counting and the transport it hands the
// engine.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Probe.h"
#include "engine/Engine.h"
#include "plugin/Frizzet.h"
#include "tests/support/FrizzetInspector.h"

using namespace fz;

namespace {

using fz::testing::Probe;

class FrizzetProcessTest : public ::testing::Test {
 protected:
  FrizzetProcessTest() : plugin(std::make_unique<Frizzet>()) {
    FrizzetInspector::prepare(*plugin, 48000.0, 512);
    // Nothing plays: the host's transport is stopped. Volume 0.25 halves the signal, which shows
    // which samples went through the engine.
    plugin->parameters.setPlain(param::trigger, TriggerHost);
    plugin->parameters.setPlain(param::volume, 0.25f);
    plugin->parameters.setPlain(param::mix, 1.0f);
    plugin->parameters.setPlain(param::pan, 0.5f);
    plugin->parameters.setPlain(param::softClip, 0.0f);
  }

  drel::ProcessContext contextFor(float** inputs, int32_t numInputs, float** outputs, int32_t numOutputs,
                                  int32_t frames) {
    drel::ProcessContext context;
    context.inputs = inputs;
    context.numInputs = numInputs;
    context.outputs = outputs;
    context.numOutputs = numOutputs;
    context.numSamples = frames;
    context.sampleRate = 48000.0;
    return context;
  }

  std::unique_ptr<Frizzet> plugin;
};

TEST_F(FrizzetProcessTest, StereoInputsAreCopiedIntoTheOutputs) {
  struct Case {
    const char* name;
    int32_t numInputs;
    bool nullArray;
    bool nullSecond;
    float expectedLeft;
    float expectedRight;
  };
  const Case cases[] = {
      {"stereo", 2, false, false, 0.5f, -0.25f},
      {"mono input feeds both", 1, false, false, 0.5f, 0.5f},
      {"missing second buffer", 2, false, true, 0.5f, 0.5f},
      {"no inputs", 0, false, false, 0.0f, 0.0f},
      {"null input array", 2, true, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> in0(64, 1.0f), in1(64, -0.5f), out0(64, 9.0f), out1(64, 9.0f);
    float* inputs[] = {in0.data(), c.nullSecond ? nullptr : in1.data()};
    float* outputs[] = {out0.data(), out1.data()};
    FrizzetInspector::process(*plugin, contextFor(c.nullArray ? nullptr : inputs, c.numInputs, outputs, 2, 64));
    EXPECT_FLOAT_EQ(out0[63], c.expectedLeft);
    EXPECT_FLOAT_EQ(out1[63], c.expectedRight);
    EXPECT_FLOAT_EQ(in0[63], 1.0f);  // inputs are left alone
  }
}

TEST_F(FrizzetProcessTest, SingleOutputHearsTheFirstInput) {
  // Not in place: the first input is copied in. In place: the buffer already holds it.
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace);
    std::vector<float> in0(64, 1.0f), in1(64, -1.0f), out(64, 0.0f);
    float* inputs[] = {in0.data(), in1.data()};
    float* buffer = inPlace ? in0.data() : out.data();
    for (const int32_t numOutputs : {1, 2}) {
      std::fill(in0.begin(), in0.end(), 1.0f);
      std::fill(out.begin(), out.end(), 0.0f);
      float* outputs[] = {buffer, buffer};
      FrizzetInspector::process(*plugin, contextFor(inputs, 2, outputs, numOutputs, 64));
      EXPECT_FLOAT_EQ(buffer[0], 0.5f);
      EXPECT_FLOAT_EQ(buffer[63], 0.5f);
    }
  }
}

// Outputs that are the host's input buffers, in every pairing: each channel still gets its own
// input, processed (Volume 0.25 halves it).
TEST_F(FrizzetProcessTest, OutputsThatAreInputBuffersGetTheRightInput) {
  struct Case {
    const char* name;
    int out0;  // which buffer outputs[0] is: 0 = input 0, 1 = input 1, 2 = a buffer of its own
    int out1;
  };
  const Case cases[] = {{"in place", 0, 1},           {"crossed", 1, 0},
                        {"left on input 1", 1, 2},    {"right on input 0", 2, 0},
                        {"left in place only", 0, 2}, {"right in place only", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> in0(64, 1.0f), in1(64, -0.5f), own0(64, 9.0f), own1(64, 9.0f);
    float* inputs[] = {in0.data(), in1.data()};
    float* buffers0[] = {in0.data(), in1.data(), own0.data()};
    float* buffers1[] = {in0.data(), in1.data(), own1.data()};
    float* outputs[] = {buffers0[c.out0], buffers1[c.out1]};
    FrizzetInspector::process(*plugin, contextFor(inputs, 2, outputs, 2, 64));
    EXPECT_FLOAT_EQ(outputs[0][0], 0.5f);
    EXPECT_FLOAT_EQ(outputs[0][63], 0.5f);
    EXPECT_FLOAT_EQ(outputs[1][0], -0.25f);
    EXPECT_FLOAT_EQ(outputs[1][63], -0.25f);
  }
}

// A single output gets every frame of a long block processed, in time: its channel comes out
// exactly as the left channel of the same block processed in stereo.
TEST_F(FrizzetProcessTest, SingleOutputProcessesLongBlocksWhole) {
  constexpr int32_t kFrames = 20000;
  auto playing = [](Frizzet& frizzet) {
    FrizzetInspector::prepare(frizzet, 48000.0, 512);
    frizzet.parameters.setPlain(param::trigger, TriggerFree);
    for (int32_t s = 0; s < kPatternLength; s += 2)
      frizzet.parameters.setPlain(stepIndex(DeviceType::Retrigger, s), StepStart);
  };
  std::vector<float> in(kFrames);
  for (int32_t i = 0; i < kFrames; ++i) in[size_t(i)] = 0.5f * std::sin(0.01f * float(i));

  Frizzet stereo;
  playing(stereo);
  std::vector<float> left(kFrames), right(kFrames);
  float* inputs[] = {in.data(), in.data()};
  float* stereoOutputs[] = {left.data(), right.data()};
  FrizzetInspector::process(stereo, contextFor(inputs, 2, stereoOutputs, 2, kFrames));

  for (const bool secondOnly : {false, true}) {
    SCOPED_TRACE(secondOnly ? "only the second output" : "a single output");
    Frizzet single;
    playing(single);
    std::vector<float> out(kFrames, 9.0f);
    float* outputs[] = {secondOnly ? nullptr : out.data(), secondOnly ? out.data() : nullptr};
    FrizzetInspector::process(single, contextFor(inputs, 2, outputs, 2, kFrames));
    ASSERT_EQ(out, left);
  }
}

TEST_F(FrizzetProcessTest, MidiNotesAreCounted) {
  struct Case {
    const char* name;
    std::vector<drel::MidiEvent> events;
    int32_t held;
    bool noteOnPending;
  };
  const auto ev = [](uint8_t status, uint8_t velocity) { return drel::MidiEvent{0, status, 60, velocity, 3}; };
  const Case cases[] = {
      {"two note-ons on any channel", {ev(0x90, 100), ev(0x9F, 1)}, 2, true},
      {"velocity 0 is a note-off", {ev(0x90, 100), ev(0x91, 100), ev(0x90, 0)}, 1, true},
      {"note-offs never go below zero", {ev(0x80, 0), ev(0x80, 64), ev(0x90, 0)}, 0, false},
      {"other messages are ignored", {ev(0xB0, 100), ev(0xA0, 100), ev(0xE0, 3), ev(0xF8, 0)}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrizzetInspector::reset(*plugin);
    Probe::noteOnPending(FrizzetInspector::engine(*plugin)) = false;
    std::vector<float> buffer(32, 0.0f);
    float* channels[] = {buffer.data(), buffer.data()};
    drel::ProcessContext context = contextFor(channels, 2, channels, 2, 32);
    context.events = c.events.data();
    context.numEvents = int32_t(c.events.size());
    FrizzetInspector::process(*plugin, context);
    EXPECT_EQ(Probe::heldNotes(FrizzetInspector::engine(*plugin)), c.held);
    EXPECT_EQ(Probe::noteOnPending(FrizzetInspector::engine(*plugin)), c.noteOnPending);
  }
}

// A block without output buffers still counts its notes, so Gate mode never misses a note-off.
TEST_F(FrizzetProcessTest, NotesCountEvenWithoutOutputBuffers) {
  const drel::MidiEvent events[] = {{0, 0x90, 60, 100, 3}, {0, 0x90, 62, 100, 3}, {0, 0x80, 60, 0, 3}};
  drel::ProcessContext context = contextFor(nullptr, 0, nullptr, 0, 32);
  context.events = events;
  context.numEvents = 3;
  FrizzetInspector::process(*plugin, context);
  EXPECT_EQ(Probe::heldNotes(FrizzetInspector::engine(*plugin)), 1);
}

TEST_F(FrizzetProcessTest, TransportReachesTheEngine) {
  struct Case {
    const char* name;
    TriggerMode mode;
    bool playing, ppqValid, tempoValid;
    double tempo;
    int32_t expectedStep;
  };
  // Host mode at ppqPos 1.5: step 6. Free mode after 12000 samples: step 2 at 120 BPM, 4 at 240.
  const Case cases[] = {
      {"host playing", TriggerHost, true, true, true, 120.0, 6},
      {"no valid position counts as stopped", TriggerHost, true, false, true, 120.0, -1},
      {"host stopped", TriggerHost, false, true, true, 120.0, -1},
      {"free at the host's tempo", TriggerFree, false, true, true, 240.0, 4},
      {"free without a valid tempo runs at 120", TriggerFree, false, true, false, 240.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugin = std::make_unique<Frizzet>();
    FrizzetInspector::prepare(*plugin, 48000.0, 512);
    plugin->parameters.setPlain(param::divisions, 4);
    plugin->parameters.setPlain(param::beats, 4);
    plugin->parameters.setPlain(param::loop, 1);
    plugin->parameters.setPlain(param::trigger, float(c.mode));
    std::vector<float> left(12032, 0.0f), right(12032, 0.0f);
    float* channels[] = {left.data(), right.data()};
    drel::ProcessContext context = contextFor(channels, 2, channels, 2, 12032);
    context.time.playing = c.playing;
    context.time.beatPositionKnown = c.ppqValid;
    context.time.tempoKnown = c.tempoValid;
    context.time.tempo = c.tempo;
    context.time.beatPosition = 1.5 - 12000.0 / 24000.0;
    FrizzetInspector::process(*plugin, context);
    EXPECT_EQ(FrizzetInspector::engine(*plugin).currentStep.load(), c.expectedStep);
    EXPECT_EQ(FrizzetInspector::plainValues(*plugin)[param::trigger], float(c.mode));
  }
}

}  // namespace
