// Hosts that do the wrong thing: a worker answer delivered twice or never, and time:Position
// objects with numbers no transport can mean. Each leaves a plug-in that holds the state it was
// last given, and does nothing undefined (the sanitizer builds abort on a double free, a leak or
// a signed overflow).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "lv2/Uris.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "tests/lv2/FrizzetLv2.h"

using namespace fz;

namespace {

using lv2host::Delivery;
using lv2host::Host;
using lv2host::Instance;
using lv2host::Position;
using lv2host::SavedState;
using lv2host::WorkerMode;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int64_t kLongest = std::numeric_limits<int64_t>::max();

// The chunk of a saved state with Volume at volume and every Gater step held. Without the port
// values seen, the host's ports (at their defaults here) stay as they are, as seen.
SavedState stateWithVolume(float volume) {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  if (!plugin) return {};
  lv2host::setPlain(*plugin, param::volume, volume);
  for (int32_t s = 0; s < kPatternLength; ++s) lv2host::setPlain(*plugin, stepIndex(DeviceType::Gater, s), StepHold);
  plugin->run(kBlock);
  SavedState saved = plugin->save();
  return {{host.urids.map(drel::lv2::uri::chunk), saved[host.urids.map(drel::lv2::uri::chunk)]}};
}

// The port values seen of a fresh instance (the defaults), without its chunk.
SavedState defaultPortValues() {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  if (!plugin) return {};
  plugin->run(kBlock);
  SavedState saved = plugin->save();
  saved.erase(host.urids.map(drel::lv2::uri::chunk));
  return saved;
}

float savedVolume(Instance& plugin, Host& host) {
  const lv2host::StateValues values = lv2host::stateValues(plugin.save(), host.urids);
  return values.valid ? values.plain[param::volume] : -1.0f;
}

// A restore while the plug-in runs goes through the worker; a host that hands its answer over
// twice restores it once, and the state is freed once, whatever comes after.
TEST(Lv2FaultyHost, AWorkerAnswerDeliveredTwiceRestoresOnce) {
  const SavedState first = stateWithVolume(0.3f);
  const SavedState second = stateWithVolume(0.6f);
  ASSERT_FALSE(first.empty());
  for (const WorkerMode mode : {WorkerMode::Immediate, WorkerMode::Thread}) {
    Host host(true, mode);
    auto plugin = lv2host::makeFrizzet(host, kRate);
    ASSERT_NE(plugin, nullptr);
    host.worker.setDelivery(Delivery::Twice);
    for (const SavedState* state : {&first, &second, &first}) {
      plugin->restore(*state, true);
      ASSERT_TRUE(host.worker.waitUntilIdle());
      plugin->run(kBlock);
      plugin->run(kBlock);
      EXPECT_FLOAT_EQ(savedVolume(*plugin, host), state == &second ? 0.6f : 0.3f);
    }
    // Two restores before any answer: the first one's answers (twice) find the second waiting
    // for its own, which restores it.
    plugin->restore(first, true);
    plugin->restore(second, true);
    ASSERT_TRUE(host.worker.waitUntilIdle());
    plugin->run(kBlock);
    EXPECT_FLOAT_EQ(savedVolume(*plugin, host), 0.6f);
  }
}

// A host that drops the worker's answers (some do at deactivate): the restored state is applied
// at deactivate or added to the next restore, and freed either way (the leak check of the
// sanitizer build sees it otherwise).
TEST(Lv2FaultyHost, ARestoreWhoseAnswerNeverComesIsAppliedOrFreed) {
  const SavedState restored = stateWithVolume(0.3f);
  const SavedState later = stateWithVolume(0.6f);
  ASSERT_FALSE(restored.empty());
  const SavedState portsOnly = defaultPortValues();
  ASSERT_EQ(portsOnly.size(), 2u) << "the port values and the state version";
  enum class End { Deactivate, LaterRestore, PortsOnlyRestore };
  struct Case {
    const char* name;
    End end;
    float volume;  // afterwards
  };
  const Case cases[] = {
      {"deactivate", End::Deactivate, 0.3f},
      {"a later restore", End::LaterRestore, 0.6f},
      {"a later restore of the port values alone", End::PortsOnlyRestore, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host(true, WorkerMode::Immediate);
    auto plugin = lv2host::makeFrizzet(host, kRate);
    ASSERT_NE(plugin, nullptr);
    host.worker.setDelivery(Delivery::Never);
    plugin->restore(restored, true);
    plugin->run(kBlock);
    EXPECT_FLOAT_EQ(savedVolume(*plugin, host), 0.5f) << "no answer, nothing swapped in yet";
    host.worker.setDelivery(Delivery::Once);
    switch (c.end) {
      case End::Deactivate:
        plugin->deactivate();
        plugin->activate();
        break;
      case End::LaterRestore: plugin->restore(later, true); break;
      case End::PortsOnlyRestore: plugin->restore(portsOnly, true); break;
    }
    plugin->run(kBlock);
    EXPECT_FLOAT_EQ(savedVolume(*plugin, host), c.volume);
  }
}

// Step values of a Host-mode program rolling from beat 0.5 at 120 BPM, with position at block
// 10 in place of the one the host sends at every block.
std::vector<float> stepsWith(const Position& position) {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  if (!plugin) return {};
  lv2host::setGaterEveryOtherStep(*plugin, TriggerHost);
  std::vector<float> steps;
  for (int block = 0; block < 120; ++block) {
    Position usual;
    usual.beat = 0.5 + block * (kBlock / kRate) * 2.0;
    usual.frame = static_cast<int64_t>(block * kBlock);
    if (block == 10) {
      plugin->sendPosition(0, position);
    } else if (block < 10) {
      plugin->sendPosition(0, usual);
    }
    plugin->run(kBlock);
    steps.push_back(plugin->control(param::step));
  }
  return steps;
}

// Each field a host cannot mean counts as missing: the position with it plays as the position
// without it.
TEST(Lv2FaultyHost, NumbersNoTransportCanMeanCountAsMissing) {
  Position at10;
  at10.beat = 0.5 + 10 * (kBlock / kRate) * 2.0;
  at10.frame = 10 * static_cast<int64_t>(kBlock);
  at10.asDoubles = true;
  struct Case {
    const char* name;
    void (*spoil)(Position&);  // sets the field to what no host can mean
    void (*omit)(Position&);   // leaves the same field out
    bool framesOnly = false;   // in a position without a beat, where the frame places the beat
  };
  const Case cases[] = {
      {"speed 1e300", [](Position& p) { p.speed = 1e300; }, [](Position& p) { p.speed.reset(); }},
      {"speed 17", [](Position& p) { p.speed = 17.0; }, [](Position& p) { p.speed.reset(); }},
      {"speed -17", [](Position& p) { p.speed = -17.0; }, [](Position& p) { p.speed.reset(); }},
      {"speed NaN", [](Position& p) { p.speed = std::nan(""); }, [](Position& p) { p.speed.reset(); }},
      {"tempo 0.5", [](Position& p) { p.beatsPerMinute = 0.5; }, [](Position& p) { p.beatsPerMinute.reset(); }},
      {"tempo 1000", [](Position& p) { p.beatsPerMinute = 1000.0; }, [](Position& p) { p.beatsPerMinute.reset(); }},
      {"tempo infinite", [](Position& p) { p.beatsPerMinute = kInfinity; },
       [](Position& p) { p.beatsPerMinute.reset(); }},
      {"frame near 2^63", [](Position& p) { p.frame = kLongest; }, [](Position& p) { p.frame.reset(); }, true},
      {"frame 2^53 + 2", [](Position& p) { p.frame = (int64_t{1} << 53) + 2; }, [](Position& p) { p.frame.reset(); },
       true},
      {"frame -2^63", [](Position& p) { p.frame = std::numeric_limits<int64_t>::min(); },
       [](Position& p) { p.frame.reset(); }, true},
      {"beats per bar 0.5", [](Position& p) { p.beatsPerBar = 0.5; }, [](Position& p) { p.beatsPerBar.reset(); }},
      {"beats per bar 257", [](Position& p) { p.beatsPerBar = 257.0; }, [](Position& p) { p.beatsPerBar.reset(); }},
      {"beat unit 0", [](Position& p) { p.beatUnit = 0.0; }, [](Position& p) { p.beatUnit.reset(); }},
      {"beat unit 512", [](Position& p) { p.beatUnit = 512.0; }, [](Position& p) { p.beatUnit.reset(); }},
      {"beat unit NaN", [](Position& p) { p.beatUnit = std::nan(""); }, [](Position& p) { p.beatUnit.reset(); }},
      {"beat infinite", [](Position& p) { p.beat = kInfinity; }, [](Position& p) { p.withBeat = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Position spoilt = at10;
    spoilt.withBeat = !c.framesOnly;
    Position omitted = spoilt;
    c.spoil(spoilt);
    c.omit(omitted);
    const std::vector<float> expected = stepsWith(omitted);
    ASSERT_FALSE(expected.empty());
    EXPECT_GT(expected.back(), expected.front()) << "the steps move on";
    EXPECT_EQ(stepsWith(spoilt), expected);
  }
}

}  // namespace
