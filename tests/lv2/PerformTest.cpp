// Frizzet Perform against the full edition, both from the built bundle's library: the same state
// renders the same bits, a state of one restores in the other, and a value set through a Perform
// port is the one its value text names.

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lv2/PerformPorts.h"
#include "lv2/Uris.h"
#include "params/ParameterLayout.h"
#include "params/ValueDisplay.h"
#include "plugin/Frizzet.h"
#include "tests/lv2/FrizzetLv2.h"

using namespace fz;

namespace {

using lv2host::Host;
using lv2host::Instance;
using lv2host::WorkerMode;

constexpr double kRate = 44100.0;
constexpr uint32_t kBlock = 256;
constexpr int kBlocks = 80;

// The Perform port that stands for a parameter.
uint32_t performPortOf(int32_t parameter) {
  for (uint32_t k = 0; k < drel::lv2::perform::kPorts.size(); ++k) {
    if (drel::lv2::perform::kPorts[k].fullPort == static_cast<uint32_t>(parameter)) return k;
  }
  ADD_FAILURE() << "no Perform port for parameter " << parameter;
  return 0;
}

// Left then right of every block, fed the same input.
std::vector<float> render(Instance& plugin) {
  std::vector<float> out;
  for (int b = 0; b < kBlocks; ++b) {
    for (uint32_t n = 0; n < kBlock; ++n) {
      const double t = static_cast<double>(b * kBlock + n) / kRate;
      plugin.input(0)[n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * t));
      plugin.input(1)[n] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 331.0 * t));
    }
    plugin.run(kBlock);
    for (int channel = 0; channel < 2; ++channel)
      out.insert(out.end(), plugin.output(channel), plugin.output(channel) + kBlock);
  }
  return out;
}

// A state holding only the chunk of a fresh instance that selected program `k`, as a preset does.
lv2host::SavedState programState(Host& host, int32_t k) {
  Frizzet source{drel::WorkThread::Host};
  source.setProgram(k);
  const drel::ChunkView chunk = source.getChunk();
  lv2host::SavedState state;
  state[host.urids.map(drel::lv2::uri::chunk)] = {host.urids.map(LV2_ATOM__Chunk), 0,
                                                  std::vector<uint8_t>(chunk.data, chunk.data + chunk.size)};
  return state;
}

bool hasSound(const std::vector<float>& samples) {
  for (const float s : samples) {
    if (s != 0.0f) return true;
  }
  return false;
}

TEST(Perform, RendersTheFullEditionsBitsForTheSameState) {
  for (int32_t k = 0; k < 12; ++k) {
    SCOPED_TRACE("program " + std::to_string(k));
    Host fullHost(true, WorkerMode::Immediate);
    Host performHost(true, WorkerMode::Immediate);
    auto full = lv2host::makeFrizzet(fullHost, kRate);
    auto performer = lv2host::makePerform(performHost, kRate);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(performer, nullptr);
    full->restore(programState(fullHost, k), true);
    performer->restore(programState(performHost, k), true);
    // The sequencer plays without a transport, the same in both.
    full->control(param::trigger) = TriggerFree;
    performer->control(performPortOf(param::trigger)) = TriggerFree;
    const std::vector<float> fromFull = render(*full);
    const std::vector<float> fromPerform = render(*performer);
    EXPECT_TRUE(hasSound(fromFull));
    ASSERT_EQ(fromFull.size(), fromPerform.size());
    size_t differing = 0;
    while (differing < fromFull.size() &&
           std::memcmp(&fromFull[differing], &fromPerform[differing], sizeof(float)) == 0) {
      ++differing;
    }
    EXPECT_EQ(differing, fromFull.size()) << "first difference at sample " << differing;
  }
}

// The plain values a saved state holds.
std::vector<float> savedValues(Host& host, Instance& plugin) {
  const lv2host::StateValues values = lv2host::stateValues(plugin.save(), host.urids);
  EXPECT_TRUE(values.valid);
  return values.plain;
}

TEST(Perform, AStateOfEitherPlugInRestoresInTheOther) {
  struct Direction {
    const char* name;
    bool fromPerform;
  };
  for (const Direction& direction : {Direction{"Perform to full", true}, Direction{"full to Perform", false}}) {
    SCOPED_TRACE(direction.name);
    // One host for both, so both know the state's keys by the same numbers; without a worker,
    // a restore is swapped in at once.
    Host host(true, WorkerMode::None);
    auto full = lv2host::makeFrizzet(host, kRate);
    auto performer = lv2host::makePerform(host, kRate);
    Instance& source = direction.fromPerform ? *performer : *full;
    Instance& target = direction.fromPerform ? *full : *performer;
    // A program, then controls both plug-ins have, each moved in its own plug-in's units.
    source.restore(programState(host, 3), false);
    source.run(kBlock);
    const auto port = [&](int32_t parameter) {
      return direction.fromPerform ? performPortOf(parameter) : static_cast<uint32_t>(parameter);
    };
    source.control(port(param::volume)) = direction.fromPerform ? 150.0f : 0.75f;
    source.control(port(param::pan)) = direction.fromPerform ? -40.0f : 0.3f;
    source.control(port(param::beats)) = 6.0f;
    source.control(port(muteIndex(2))) = 1.0f;
    source.run(kBlock);
    const lv2host::SavedState saved = source.save();
    // As hosts on liblilv restore: the state, then the ports of the same symbol (in the same units);
    // the ports in other units keep what they hold.
    target.restore(saved, false);
    target.run(kBlock);
    for (const int32_t parameter : {param::beats, muteIndex(2)}) {
      target.control(direction.fromPerform ? static_cast<uint32_t>(parameter) : performPortOf(parameter)) =
          source.control(port(parameter));
    }
    target.run(kBlock);
    const std::vector<float> want = savedValues(host, source);
    const std::vector<float> have = savedValues(host, target);
    ASSERT_EQ(want.size(), have.size());
    for (size_t i = 0; i < want.size(); ++i) {
      if (lv2host::parameterTable().descriptor(static_cast<int32_t>(i)).output) continue;
      EXPECT_EQ(want[i], have[i]) << "parameter " << i;
    }
    EXPECT_EQ(want[param::volume], 0.75f);
    EXPECT_EQ(want[param::pan], 0.3f);
  }
}

// What a value text of a Perform port in its unit shows for `value`, written out here.
std::string textInUnit(drel::lv2::perform::PortUnit unit, int value) {
  switch (unit) {
    case drel::lv2::perform::PortUnit::Percent:
    case drel::lv2::perform::PortUnit::DoublePercent: return std::to_string(value) + "%";
    case drel::lv2::perform::PortUnit::SignedPercent:
      return value == 0 ? "C" : (value < 0 ? "L" + std::to_string(-value) : "R" + std::to_string(value));
    case drel::lv2::perform::PortUnit::Plain: break;
  }
  return std::to_string(value);
}

TEST(Perform, AValueThroughAPortIsTheOneItsTextShows) {
  const ParameterTable& table = lv2host::parameterTable();
  struct Range {
    drel::lv2::perform::PortUnit unit;
    int lowest;
    int highest;
  };
  constexpr Range kRanges[] = {{drel::lv2::perform::PortUnit::Percent, 0, 100},
                               {drel::lv2::perform::PortUnit::DoublePercent, 0, 200},
                               {drel::lv2::perform::PortUnit::SignedPercent, -100, 100}};
  for (uint32_t k = 0; k < drel::lv2::perform::kPorts.size(); ++k) {
    const drel::lv2::perform::PerformPort& port = drel::lv2::perform::kPorts[k];
    if (port.unit == drel::lv2::perform::PortUnit::Plain) continue;
    const auto parameter = static_cast<int32_t>(port.fullPort);
    const Range* range = nullptr;
    for (const Range& r : kRanges) {
      if (r.unit == port.unit) range = &r;
    }
    ASSERT_NE(range, nullptr);
    // Whole values across the range and its ends, through one instance, a block each.
    Host host(true, WorkerMode::Immediate);
    auto performer = lv2host::makePerform(host, kRate);
    constexpr int kStride = 7;
    for (int value = range->lowest; value <= range->highest;
         value = value == range->highest ? value + 1 : std::min(value + kStride, range->highest)) {
      performer->control(k) = static_cast<float>(value);
      performer->run(1);
      const float plain = lv2host::stateValues(performer->save(), host.urids).plain[static_cast<size_t>(parameter)];
      const DisplaySources sources{table, nullptr, {}};
      const std::optional<std::string> shown = parameterDisplayText(parameter, plain, sources);
      ASSERT_TRUE(shown.has_value()) << table.descriptor(parameter).id;
      EXPECT_EQ(*shown, textInUnit(port.unit, value)) << table.descriptor(parameter).id << " at " << value;
    }
  }
}

TEST(Perform, PlainPortsPassTheirValuesOnUnchanged) {
  Host host(true, WorkerMode::Immediate);
  auto performer = lv2host::makePerform(host, kRate);
  struct Case {
    int32_t parameter;
    float value;
  };
  const Case cases[] = {{param::trigger, TriggerLatch}, {param::beats, 7.0f},
                        {param::divisions, 3.0f},       {param::seed, 98765.0f},
                        {param::program, 9.0f},         {param::bank, 0.25f},
                        {param::softClip, 1.0f},        {param::loop, 0.0f},
                        {muteIndex(0), 1.0f},           {muteIndex(kDeviceTypeCount - 1), 1.0f}};
  for (const Case& c : cases) performer->control(performPortOf(c.parameter)) = c.value;
  performer->run(kBlock);
  const std::vector<float> plain = savedValues(host, *performer);
  for (const Case& c : cases) EXPECT_EQ(plain[static_cast<size_t>(c.parameter)], c.value) << c.parameter;
}

}  // namespace
