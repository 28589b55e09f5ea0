// Hosts that do the wrong thing: a worker answer delivered twice or never. Each leaves a plug-in
// that holds the state it was last given, and does nothing undefined (the sanitizer builds abort
// on a double free or a leak).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lv2/Uris.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "tests/lv2/FrizzetLv2.h"

namespace {

using lv2host::Delivery;
using lv2host::Host;
using lv2host::Instance;
using lv2host::SavedState;
using lv2host::WorkerMode;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;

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
  return {{host.urids.map(lv2uri::chunk), saved[host.urids.map(lv2uri::chunk)]}};
}

// The port values seen of a fresh instance (the defaults), without its chunk.
SavedState defaultPortValues() {
  Host host(true, WorkerMode::Immediate);
  auto plugin = lv2host::makeFrizzet(host, kRate);
  if (!plugin) return {};
  plugin->run(kBlock);
  SavedState saved = plugin->save();
  saved.erase(host.urids.map(lv2uri::chunk));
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

}  // namespace
