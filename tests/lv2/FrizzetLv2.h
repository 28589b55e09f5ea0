#pragma once
// Frizzet's LV2 edition in the test host: its ports with their defaults, an instance made from
// the built bundle's library, and the values inside a saved state.

#include <memory>
#include <string>

#include "tools/lv2host/Lv2Host.h"

namespace lv2host {

// Ports and defaults as the bundle declares them.
PortLayout frizzetPorts();

// The bundle's library, opened once per process.
const LV2_Descriptor* frizzetDescriptor();

// A new instance of the built plug-in at the sample rate, activated.
std::unique_ptr<Instance> makeFrizzet(Host& host, double sampleRate);

// Sets a parameter's port to a plain value.
inline void setPlain(Instance& instance, int32_t index, float plain) { instance.control(static_cast<uint32_t>(index)) = plain; }

// The plain values and the name inside a saved state, read by the plug-in's own state reader.
struct StateValues {
  std::vector<float> plain;
  std::string name;
  bool valid = false;
};
StateValues stateValues(const SavedState& state, UridMap& urids);

}  // namespace lv2host
