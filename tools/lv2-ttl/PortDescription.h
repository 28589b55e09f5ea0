#pragma once
// What the bundle says about each port besides its index and symbol.

#include <cstdint>
#include <string>
#include <vector>

#include "lv2/PerformPorts.h"
#include "params/ParameterTable.h"

namespace fz::lv2ttl {

struct PortGroup {
  std::string symbol;
  std::string label;
};

// The group a parameter's port is shown in. Hosts that page their controls show four at a time,
// so a group holds at most four controls (a device's output, its filter, its settings; a run
// of mutes or dice), except a pattern lane's steps, which come sixteen to a group.
PortGroup portGroup(int32_t index);
// Every group, each once, in index order of their first port; a group's lv2:index is its place.
std::vector<PortGroup> portGroups(const ParameterTable& table);
// The kind column of the port list: "control-in", "control-out", "audio-in", ...
std::string portKind(const ParameterTable& table, uint32_t index);
// Where a parameter's port sits in a plug-in of the bundle: its own index in the full edition;
// in Frizzet Perform another index, perhaps another unit, and then a symbol of its own, so that a
// preset of one plug-in never sets the other's port in the wrong unit.
struct PortPlace {
  uint32_t index;
  drel::lv2::perform::PortUnit unit = drel::lv2::perform::PortUnit::Plain;
};
std::string portSymbol(const ParameterTable& table, int32_t parameter, drel::lv2::perform::PortUnit unit);
// The group a parameter's port is shown in within Frizzet Perform.
PortGroup performGroup(int32_t index);

// The Turtle description of a parameter's port, without the brackets around it. Its default is
// the value of the program a fresh instance plays.
std::string parameterPortText(const ParameterTable& table, const std::vector<float>& freshValues, int32_t index,
                              const PortPlace& place);

}  // namespace fz::lv2ttl
