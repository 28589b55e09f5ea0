#pragma once
// The built LV2 bundle in the tests: an instance made from its library, and the values inside a
// saved state, and the parameter table, built once.

#include <memory>
#include <string>
#include <vector>

#include "params/ParameterTable.h"
#include "tools/lv2host/FrizzetInstance.h"
#include "tools/lv2host/Lv2Host.h"

namespace fz::lv2host {

// A new instance of the built plug-in at the sample rate, activated.
std::unique_ptr<Instance> makeFrizzet(Host& host, double sampleRate);
// The same for Frizzet Perform, the bundle's second plug-in.
std::unique_ptr<Instance> makePerform(Host& host, double sampleRate);

// A pattern whose steps show where the sequencer is: the trigger mode, and the Gater started on
// every other step of its row.
void setGaterEveryOtherStep(Instance& plugin, int32_t triggerMode);

// The plain values and the name inside a saved state, read by the plug-in's own state reader.
struct StateValues {
  std::vector<float> plain;
  std::string name;
  bool valid = false;
};
StateValues stateValues(const SavedState& state, UridMap& urids);

const ParameterTable& parameterTable();

}  // namespace fz::lv2host
