#pragma once
// What the bundle says about each port besides its index and symbol.

#include <cstdint>
#include <string>
#include <vector>

#include "params/ParameterTable.h"

struct PortGroup {
  std::string symbol;
  std::string label;
};

// The group a parameter's port is shown in: a part of the global section, a device, the gate
// steps, the mutes, the dice or a device's pattern row.
PortGroup portGroup(int32_t index);
// Every group, each once, in index order of their first port.
std::vector<PortGroup> portGroups(const ParameterTable& table);
// The kind column of the port list: "control-in", "control-out", "audio-in", ...
std::string portKind(uint32_t index);
// The Turtle description of a parameter's port, without the brackets around it.
std::string parameterPortText(const ParameterTable& table, int32_t index);
