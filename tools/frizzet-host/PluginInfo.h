#pragma once
// What a plug-in says about itself: name, vendor, unique ID, version, pins, an LV2 plug-in's ports,
// programs and every parameter with its current value text, range, choices, default, unit and
// whether a host may automate it, as text for people or as JSON for scripts.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

struct ParameterInfo {
  int32_t index = 0;
  std::string name;
  std::string id;  // Frizzet's parameter id or an LV2 port's symbol; empty where there is none
  std::string display;
  std::string label;
  float value = 0.0f;   // normalized
  std::string minimum;  // the value texts at normalized 0 and 1
  std::string maximum;
  // Frizzet's default; for other plug-ins the value it loads with, which is all a host can learn.
  float defaultValue = 0.0f;
  std::string defaultDisplay;
  // The unit: the label, or else the units that the value texts at the minimum, the default and
  // the maximum give after their numbers ("Hz"; "ms, s" where the unit changes along the range).
  std::string unit;
  std::vector<std::string> choices;  // the texts of a choice or switch, in order; empty otherwise
  bool automatable = false;
};

struct PluginInfo {
  std::string name, vendor, product;
  int32_t uniqueId = 0;
  int32_t version = 0;
  int32_t vendorVersion = 0;
  int32_t inputs = 0, outputs = 0;
  bool programChunks = false;
  std::vector<std::string> programs;
  std::vector<PortSummary> ports;  // an LV2 plug-in's; empty for VST 2
  std::vector<ParameterInfo> parameters;
};

PluginInfo describePlugin(HostedPlugin& plugin);
std::string infoText(const PluginInfo& info);
std::string infoJson(const PluginInfo& info);

// Program names by index; plug-ins that do not answer the indexed request are asked the current
// program's name after selecting it, and the program selected before is selected again after.
std::vector<std::string> programNames(HostedPlugin& plugin);

}  // namespace fz::tool
