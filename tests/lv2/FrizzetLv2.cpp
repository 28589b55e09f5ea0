#include "tests/lv2/FrizzetLv2.h"

#include <gtest/gtest.h>

#include "lv2/Uris.h"
#include "params/DeviceParameters.h"
#include "plugin/Frizzet.h"

namespace fz::lv2host {

namespace {

// The bundle's library, opened once per process.
const PluginLibrary& bundleLibrary() {
  static const PluginLibrary library(FRIZZET_LV2_LIBRARY);
  EXPECT_EQ(library.error, "");
  return library;
}

}  // namespace

std::unique_ptr<Instance> makeFrizzet(Host& host, double sampleRate) {
  return makeFrizzet(host, bundleLibrary().descriptor(), FRIZZET_LV2_BUNDLE, sampleRate);
}

std::unique_ptr<Instance> makePerform(Host& host, double sampleRate) {
  return makeFrizzet(host, bundleLibrary().descriptor(1), FRIZZET_LV2_BUNDLE, sampleRate, performPorts());
}

void setGaterEveryOtherStep(Instance& plugin, int32_t triggerMode) {
  setPlain(plugin, param::trigger, static_cast<float>(triggerMode));
  for (int32_t s = 0; s < kPatternLength; s += 2) setPlain(plugin, stepIndex(DeviceType::Gater, s), StepStart);
}

StateValues stateValues(const SavedState& state, UridMap& urids) {
  StateValues values;
  const auto chunk = state.find(urids.map(drel::lv2::uri::chunk));
  if (chunk == state.end()) return values;
  Frizzet reader{drel::WorkThread::Host};
  values.valid = reader.setChunk(chunk->second.bytes.data(), chunk->second.bytes.size());
  for (int32_t i = 0; i < reader.parameters.count(); ++i) values.plain.push_back(reader.parameters.plain(i));
  values.name = reader.copyCurrentName();
  return values;
}

const ParameterTable& parameterTable() {
  static const ParameterTable built = [] {
    ParameterTable table;
    buildParameterTable(table);
    return table;
  }();
  return built;
}

}  // namespace fz::lv2host
