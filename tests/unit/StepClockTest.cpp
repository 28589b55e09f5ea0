#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>

#include "Probe.h"
#include "engine/Engine.h"
#include "engine/devices/Random.h"

using namespace fz;

namespace {

using fz::testing::Probe;

class StepClockTest : public ::testing::Test {
 protected:
  StepClockTest() : engine(std::make_unique<Engine>()) {
    plain[param::trigger] = TriggerFree;
    plain[param::beats] = 4;
    plain[param::divisions] = 4;
    plain[param::loop] = 1;
    plain[param::seed] = 42;
  }

  int32_t stepAt(double pos, bool playing = false) {
    Probe::runStepClock(*engine, plain.data(), playing, pos);
    return engine->currentStep.load();
  }
  void setRow(int32_t t, std::initializer_list<int32_t> values) {
    int32_t s = 0;
    for (const int32_t v : values) plain[size_t(stepIndex(t, s++))] = float(v);
  }
  void setWeights(std::initializer_list<float> weights) {
    int32_t d = 1;
    for (const float w : weights) plain[size_t(deviceBlockIndex(d++, block::weight))] = w;
  }

  std::unique_ptr<Engine> engine;
  std::array<float, kParameterCount> plain{};
};

TEST_F(StepClockTest, PositionToStep) {
  struct Case {
    float divisions;
    float beats;
    float swing;
    bool loop;
    double pos;
    int32_t expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {4, 4, 0, true, 0.0, 0},
      {4, 4, 0, true, 0.2499, 0},
      {4, 4, 0, true, 0.25, 1},
      {4, 4, 0, true, 0.25 - 1e-12, 1},  // a hair below a step time counts as the step
      {4, 4, 0, true, 0.25 - 1e-6, 0},
      {4, 4, 0, true, 3.99, 15},
      {4, 4, 0, true, 4.0, 0},  // loop wrap
      {4, 4, 0, true, 9.3, 5},
      {4, 4, 0, false, 3.99, 15},
      {4, 4, 0, false, 4.0, -1},  // played once
      {4, 4, 0, true, -0.1, -1},
      {4, 4, 0, true, inf, -1},
      {4, 4, 0, true, std::nan(""), -1},
      {4, 4, 0, false, 1e300, -1},
      // Swing 1 with Divisions 2: the odd steps start three quarters into the beat.
      {2, 4, 1.0f, true, 0.5, 0},
      {2, 4, 1.0f, true, 0.7499, 0},
      {2, 4, 1.0f, true, 0.75, 1},
      {2, 4, 1.0f, true, 1.0, 2},
      {4, 4, 0.5f, true, 0.31, 0},
      {4, 4, 0.5f, true, 0.32, 1},
      // Divisions clamp to 2..8, Beats to 1..8.
      {1, 4, 0, true, 0.5, 1},
      {12, 4, 0, true, 0.125, 1},
      {4, 0, 0, true, 1.0, 0},
      {2, 12, 0, true, 7.0, 14},
      {8, 8, 0, true, 7.99, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "divisions " << c.divisions << " beats " << c.beats << " swing " << c.swing
                                      << " loop " << c.loop << " pos " << c.pos);
    engine = std::make_unique<Engine>();
    plain[param::divisions] = c.divisions;
    plain[param::beats] = c.beats;
    plain[param::swing] = c.swing;
    plain[param::loop] = c.loop ? 1.0f : 0.0f;
    EXPECT_EQ(stepAt(c.pos), c.expected);
  }
  engine = std::make_unique<Engine>();
  plain[param::loop] = 1;
  const int32_t step = stepAt(1e300);
  EXPECT_GE(step, 0);
  EXPECT_LT(step, 64);
}

TEST_F(StepClockTest, TriggerModes) {
  struct Event {
    enum Kind { Step, NoteOn, NoteOff } kind;
    double pos = 0.0;
    bool playing = false;
    int32_t expected = 0;
  };
  struct Case {
    const char* name;
    TriggerMode mode;
    std::vector<Event> events;
  };
  const Case cases[] = {
      {"host stopped", TriggerHost, {{Event::Step, 1.0, false, -1}}},
      {"host playing",
       TriggerHost,
       {{Event::Step, 1.0, true, 4}, {Event::Step, 1.3, true, 5}, {Event::Step, 1.3, false, -1}}},
      {"free ignores the transport", TriggerFree, {{Event::Step, 1.0, false, 4}, {Event::Step, 1.0, true, 4}}},
      {"gate",
       TriggerGate,
       {{Event::Step, 10.0, true, -1},
        {Event::NoteOn},
        {Event::Step, 10.25, true, 0},  // beat 0 is the note-on
        {Event::Step, 10.5, true, 1},
        {Event::NoteOff},
        {Event::Step, 10.75, true, -1},
        {Event::NoteOn},
        {Event::Step, 20.0, true, 0},
        {Event::NoteOn},  // a second held note restarts from its own position
        {Event::Step, 21.0, true, 0},
        {Event::NoteOff},
        {Event::Step, 21.25, true, 1},  // one note still held
        {Event::NoteOff},
        {Event::Step, 21.5, true, -1}}},
      {"latch with the host never playing",
       TriggerLatch,
       {{Event::NoteOn},
        {Event::Step, 3.0, false, 0},
        {Event::NoteOff},
        {Event::Step, 3.5, false, 2},
        {Event::Step, 5.0, false, 8}}},
      {"latch stopped by the transport",
       TriggerLatch,
       {{Event::NoteOn},
        {Event::Step, 3.0, true, 0},
        {Event::NoteOff},
        {Event::Step, 3.25, true, 1},
        {Event::Step, 3.5, false, -1},  // the host has just stopped
        {Event::Step, 3.75, false, -1},
        {Event::NoteOn},
        {Event::Step, 4.0, false, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine = std::make_unique<Engine>();
    plain[param::trigger] = float(c.mode);
    int index = 0;
    for (const Event& e : c.events) {
      SCOPED_TRACE(index++);
      if (e.kind == Event::NoteOn) {
        engine->noteOn();
      } else if (e.kind == Event::NoteOff) {
        engine->noteOff();
      } else {
        EXPECT_EQ(stepAt(e.pos, e.playing), e.expected);
      }
    }
  }
}

// The published step is always the clock's: after a reset or a restart that leaves nothing
// playing, it reads -1 rather than the last step played.
TEST_F(StepClockTest, PublishedStepIsNeverStale) {
  EXPECT_EQ(stepAt(1.3), 5);
  engine->reset();
  plain[param::trigger] = TriggerHost;
  EXPECT_EQ(stepAt(1.3, false), -1) << "a reset, then a stopped host";

  plain[param::trigger] = TriggerFree;
  EXPECT_EQ(stepAt(1.3), 5);
  engine->noteOn();
  engine->noteOff();
  plain[param::trigger] = TriggerGate;
  EXPECT_EQ(stepAt(1.4), -1) << "a restart by a note that is no longer held";
}

TEST_F(StepClockTest, NoteOffWithoutHeldNotesKeepsTheCountAtZero) {
  engine->noteOff();
  EXPECT_EQ(Probe::heldNotes(*engine), 0);
  engine->noteOn();
  engine->noteOn();
  engine->noteOff();
  EXPECT_EQ(Probe::heldNotes(*engine), 1);
  EXPECT_TRUE(Probe::noteOnPending(*engine));
}

TEST_F(StepClockTest, StartHoldAndOffDecideWhichDevicesTrigger) {
  plain[param::divisions] = 2;  // 8 steps looping
  plain[param::beats] = 4;
  setRow(DeviceType::TapeStop, {StepStart, StepHold, StepOff, StepHold, StepStart, StepStart, StepHold, StepHold});
  // Hold at step 0 after an active step 7: the wrap restarts the device.
  setRow(DeviceType::Retrigger, {StepHold, StepOff, StepOff, StepOff, StepOff, StepOff, StepOff, StepHold});
  struct Expect {
    bool active;
    bool triggered;
  };
  struct Row {
    int32_t step;
    Expect tape;
    Expect retrigger;
  };
  const Row rows[] = {
      {0, {true, true}, {true, true}},                                         // Hold at a start behaves like Start
      {1, {true, false}, {false, false}},                                      // Hold after an active step goes on
      {2, {false, false}, {false, false}}, {3, {true, true}, {false, false}},  // Hold after Off restarts
      {4, {true, true}, {false, false}},   {5, {true, true}, {false, false}},  // Start after an active step restarts
      {6, {true, false}, {false, false}},  {7, {true, false}, {true, true}},  {0, {true, true}, {true, true}},  // wrap
  };
  double pos = 0.01;
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "step " << r.step);
    ASSERT_EQ(stepAt(pos), r.step);
    EXPECT_EQ(Probe::active(*engine)[DeviceType::TapeStop], r.tape.active);
    EXPECT_EQ(Probe::triggered(*engine)[DeviceType::TapeStop], r.tape.triggered);
    EXPECT_EQ(Probe::active(*engine)[DeviceType::Retrigger], r.retrigger.active);
    EXPECT_EQ(Probe::triggered(*engine)[DeviceType::Retrigger], r.retrigger.triggered);
    // Within the same step nothing triggers again, and the flags persist.
    stepAt(pos + 0.1);
    EXPECT_FALSE(Probe::triggered(*engine)[DeviceType::TapeStop]);
    EXPECT_EQ(Probe::active(*engine)[DeviceType::TapeStop], r.tape.active);
    pos += 0.5;
  }
}

TEST_F(StepClockTest, MuteSilencesOnlyTheDevicesOwnRow) {
  setRow(DeviceType::Lofi, {StepStart});
  setRow(DeviceType::Randomizer, {StepStart});
  setWeights({0, 0, 0, 0, 0, 1, 0, 0, 0, 0});  // only the Lofi can be drawn
  plain[size_t(muteIndex(DeviceType::Lofi))] = 1;
  stepAt(0.0);
  EXPECT_FALSE(Probe::active(*engine)[DeviceType::Lofi]);
  EXPECT_EQ(Probe::randomChoice(*engine), DeviceType::Lofi);
  EXPECT_TRUE(Probe::triggered(*engine)[DeviceType::Lofi]);
  EXPECT_TRUE(Probe::active(*engine)[DeviceType::Randomizer]);

  engine = std::make_unique<Engine>();
  plain[size_t(muteIndex(DeviceType::Randomizer))] = 1;
  stepAt(0.0);
  EXPECT_FALSE(Probe::active(*engine)[DeviceType::Randomizer]);
  EXPECT_EQ(Probe::randomChoice(*engine), 0);
}

TEST_F(StepClockTest, RandomizerDrawsByWeightAndHoldKeepsTheDraw) {
  setRow(DeviceType::Randomizer, {StepStart, StepStart, StepHold, StepOff});
  setWeights({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  // The sequencer's start reseeds, so the first draw is the first number after seedRandom.
  uint32_t state = seedRandom(42);
  const int32_t firstDraw = int32_t(std::ceil(10.0f * unitRandom(state)));
  const int32_t secondDraw = int32_t(std::ceil(10.0f * unitRandom(state)));

  stepAt(0.0);
  EXPECT_EQ(Probe::randomChoice(*engine), firstDraw);
  EXPECT_TRUE(Probe::triggered(*engine)[size_t(firstDraw)]);
  stepAt(0.25);
  EXPECT_EQ(Probe::randomChoice(*engine), secondDraw);
  EXPECT_TRUE(Probe::triggered(*engine)[size_t(secondDraw)]);
  const uint32_t before = Probe::randomState(*engine);
  stepAt(0.5);
  EXPECT_EQ(Probe::randomChoice(*engine), secondDraw);
  EXPECT_FALSE(Probe::triggered(*engine)[size_t(secondDraw)]);
  EXPECT_EQ(Probe::randomState(*engine), before);

  // A restart draws the same sequence again.
  engine->reset();
  stepAt(0.0);
  EXPECT_EQ(Probe::randomChoice(*engine), firstDraw);
}

TEST_F(StepClockTest, RandomizerWeights) {
  struct Case {
    std::array<float, 10> weights;
    int32_t expected;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{0.00005f, 0.00004f, 0, 0, 0, 0, 0, 0, 0, 0}, 0},  // sum not above 0.0001
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f}, 10},
      {{0, 0, 0, 0.2f, 0, 0, 0, 0, 0, 0}, 4},
      {{0.3f, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    engine = std::make_unique<Engine>();
    for (int32_t d = 1; d <= 10; ++d) plain[size_t(deviceBlockIndex(d, block::weight))] = c.weights[size_t(d - 1)];
    Probe::pickRandomDevice(*engine, plain.data());
    EXPECT_EQ(Probe::randomChoice(*engine), c.expected);
  }
}

// Two minutes of Free mode: every step starts at the first 32-sample boundary at or after its
// exact time, for every Divisions value, at tempos whose step times are and are not whole samples.
TEST_F(StepClockTest, FreeRunningStepsStartAtTheFirstBoundaryAtOrAfterTheirTime) {
  const int64_t sampleRate = 48000;
  const int64_t frames = 120 * sampleRate;
  plain[param::beats] = 8;
  for (const int64_t tempo : {120, 140}) {
    for (int64_t divisions = 2; divisions <= 8; ++divisions) {
      SCOPED_TRACE(::testing::Message() << tempo << " BPM, Divisions " << divisions);
      engine = std::make_unique<Engine>();
      Probe::sampleRate(*engine) = float(sampleRate);
      Probe::setFreeTempo(*engine, double(tempo));
      plain[param::divisions] = float(divisions);
      const int64_t total = 8 * divisions;
      int64_t mismatches = 0;
      for (int64_t s = 0; s < frames; s += 32) {
        Probe::runStepClock(*engine, plain.data(), false, Probe::freeRunningPosition(*engine));
        // Steps due at or before sample s: n * 60 * sampleRate / (divisions * tempo) <= s.
        const int64_t due = s * divisions * tempo / (60 * sampleRate);
        if (engine->currentStep.load() != due % total && mismatches++ < 5) {
          ADD_FAILURE() << "sample " << s << ": step " << engine->currentStep.load() << ", expected " << due % total;
        }
        Probe::freeSamples(*engine) += 32;
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
}

}  // namespace
