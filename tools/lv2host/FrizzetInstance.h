#pragma once
// Frizzet's LV2 edition in the LV2 host: its ports, started at the parameters' own defaults (the
// values the plug-in holds when made, not the first program the bundle declares), and a new
// instance of a built LV2 library.

#include <memory>

#include "tools/lv2host/Lv2Host.h"

namespace fz::lv2host {

PortLayout frizzetPorts();
// Frizzet Perform's ports, started at the values that stand for the same defaults.
PortLayout performPorts();

// Instantiated with the host's features at the sample rate and activated; null when the library
// refuses.
std::unique_ptr<Instance> makeFrizzet(Host& host, const LV2_Descriptor* descriptor, const char* bundlePath,
                                      double sampleRate, const PortLayout& layout = frizzetPorts());

// Sets a parameter's port to a plain value.
inline void setPlain(Instance& instance, int32_t index, float plain) {
  instance.control(static_cast<uint32_t>(index)) = plain;
}

}  // namespace fz::lv2host
