#include "tools/frizzet-host/PluginInfo.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>

#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "tools/frizzet-host/HostedPlugin.h"
#include "tools/frizzet-host/PresetFile.h"

namespace vst = drel::vst2;

namespace fz::tool {

std::vector<std::string> programNames(HostedPlugin& plugin) {
  std::vector<std::string> names;
  bool anyIndexed = false;
  for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
    names.push_back(plugin.programNameIndexed(i));
    anyIndexed = anyIndexed || !names.back().empty();
  }
  if (anyIndexed || names.empty()) return names;
  const int32_t current = plugin.getProgram();
  for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
    plugin.setProgram(i);
    names[static_cast<size_t>(i)] = plugin.programName();
  }
  plugin.setProgram(current);
  return names;
}

namespace {

// The plug-in's value text (and label) at a normalized value; the parameter keeps its value.
std::string displayAt(HostedPlugin& plugin, int32_t index, float normalized) {
  const float before = plugin.getParameter(index);
  plugin.setParameter(index, normalized);
  const std::string label = plugin.parameterLabel(index);
  const std::string text = plugin.parameterDisplay(index) + (label.empty() ? "" : " " + label);
  plugin.setParameter(index, before);
  return text;
}

// "632 Hz" -> "Hz", "-6.0 dB" -> "dB", "50%" -> "%", a note length such as "1/8" -> "bar"; ""
// for a text that is no number with a unit.
std::string unitOf(const std::string& text) {
  static const std::regex numberAndUnit("^ *[-+]?[0-9]+(?:\\.[0-9]+)? ?([A-Za-z%]+) *$");
  static const std::regex fraction("^ *[0-9]+/[0-9]+ *$");
  std::smatch match;
  if (std::regex_match(text, match, numberAndUnit)) return match[1].str();
  return std::regex_match(text, fraction) ? "bar" : "";
}

bool isNumber(const std::string& text) {
  static const std::regex number("^ *[-+]?[0-9]+(?:\\.[0-9]+)? *$");
  return std::regex_match(text, number);
}

// Whole numbers that show as names (such as a step's Off, Start and Hold) are choices too.
constexpr float kMostNamedWholeValues = 32.0f;

std::string unitOfTexts(const std::vector<std::string>& texts) {
  std::vector<std::string> units;
  for (const std::string& text : texts) {
    const std::string unit = unitOf(text);
    if (!unit.empty() && std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
  }
  std::string joined;
  for (const std::string& unit : units) joined += (joined.empty() ? "" : ", ") + unit;
  return joined;
}

// Frizzet's descriptor gives the default and the choices; for other plug-ins the boundary gives
// the value at load, the names of an LV2 enumeration's values and, for switches, their two texts.
void describeRange(HostedPlugin& plugin, const Parameter* descriptor, ParameterInfo& parameter) {
  const int32_t index = parameter.index;
  parameter.minimum = displayAt(plugin, index, 0.0f);
  parameter.maximum = displayAt(plugin, index, 1.0f);
  parameter.defaultValue = descriptor ? descriptor->toNormalized(descriptor->defaultValue) : parameter.value;
  parameter.defaultDisplay = displayAt(plugin, index, parameter.defaultValue);
  if (descriptor && descriptor->kind == ParameterKind::Choice) {
    for (size_t k = 0; k < descriptor->choices.size(); ++k)
      parameter.choices.push_back(displayAt(plugin, index, descriptor->toNormalized(static_cast<float>(k))));
  } else if (descriptor && descriptor->kind == ParameterKind::Integer &&
             descriptor->max - descriptor->min < kMostNamedWholeValues) {
    std::vector<std::string> texts;
    for (float v = descriptor->min; v <= descriptor->max; v += 1.0f)
      texts.push_back(displayAt(plugin, index, descriptor->toNormalized(v)));
    if (!std::all_of(texts.begin(), texts.end(), isNumber)) parameter.choices = texts;
  } else if (!descriptor && !plugin.choices(index).empty()) {
    parameter.choices = plugin.choices(index);
  } else if (descriptor ? descriptor->kind == ParameterKind::Toggle : plugin.isSwitch(index)) {
    parameter.choices = {parameter.minimum, parameter.maximum};
  }
  parameter.unit = !parameter.label.empty() ? parameter.label
                   : parameter.choices.empty()
                       ? unitOfTexts({parameter.minimum, parameter.defaultDisplay, parameter.maximum})
                       : "";
  parameter.automatable = plugin.isAutomatable(index);
}

std::string joined(const std::vector<std::string>& texts, const char* separator) {
  std::string text;
  for (const std::string& item : texts) text += (text.empty() ? "" : separator) + item;
  return text;
}

}  // namespace

PluginInfo describePlugin(HostedPlugin& plugin) {
  PluginInfo info;
  info.name = plugin.effectName();
  info.vendor = plugin.vendorString();
  info.product = plugin.productString();
  info.uniqueId = plugin.uniqueId();
  info.version = plugin.version();
  info.vendorVersion = plugin.vendorVersion();
  info.inputs = plugin.numInputs();
  info.outputs = plugin.numOutputs();
  info.programChunks = plugin.programsAreChunks();
  info.ports = plugin.portList();
  info.programs = programNames(plugin);

  ParameterTable table;
  if (plugin.isFrizzet()) buildParameterTable(table);
  for (int32_t i = 0; i < plugin.numParams(); ++i) {
    ParameterInfo parameter;
    parameter.index = i;
    parameter.name = plugin.parameterName(i);
    parameter.id = plugin.parameterId(i);
    parameter.display = plugin.parameterDisplay(i);
    parameter.label = plugin.parameterLabel(i);
    parameter.value = plugin.getParameter(i);
    info.parameters.push_back(parameter);
  }
  // Ranges are found by setting each parameter and putting it back, which may set off what the
  // plug-in does on a change (such as loading a library program): after every current value is
  // read.
  for (ParameterInfo& parameter : info.parameters)
    describeRange(plugin, table.contains(parameter.index) ? &table.descriptor(parameter.index) : nullptr, parameter);
  return info;
}

std::string infoText(const PluginInfo& info) {
  std::string text;
  char line[512];
  text += "Name: " + info.name + "\nVendor: " + info.vendor + "\nProduct: " + info.product + "\n";
  std::snprintf(line, sizeof line, "Unique ID: '%s' (%d)\nVersion: %d (vendor version %d)\nInputs: %d\nOutputs: %d\n",
                fourCharText(info.uniqueId).c_str(), info.uniqueId, info.version, info.vendorVersion, info.inputs,
                info.outputs);
  text += line;
  text += std::string("State: ") + (info.programChunks ? "chunk" : "parameter values") + "\n";
  if (!info.ports.empty()) text += "Ports: " + std::to_string(info.ports.size()) + "\n";
  for (const PortSummary& port : info.ports) {
    std::snprintf(line, sizeof line, "  %4u  %-24s %s\n", port.index, port.symbol.c_str(), port.kind.c_str());
    text += line;
  }
  text += "Programs: " + std::to_string(info.programs.size()) + "\n";
  for (size_t i = 0; i < info.programs.size(); ++i) {
    std::snprintf(line, sizeof line, "  %3zu  %s\n", i + 1, info.programs[i].c_str());
    text += line;
  }
  text += "Parameters: " + std::to_string(info.parameters.size()) + "\n";
  for (const ParameterInfo& p : info.parameters) {
    const std::string value = p.display + (p.label.empty() ? "" : " " + p.label);
    std::string facts = p.choices.empty() ? p.minimum + " .. " + p.maximum : "choices " + joined(p.choices, " | ");
    facts += ", default " + p.defaultDisplay;
    if (!p.unit.empty()) facts += ", unit " + p.unit;
    if (!p.automatable) facts += ", not automatable";
    if (p.id.empty()) {
      std::snprintf(line, sizeof line, "  %4d  %-24s %-14s ", p.index, p.name.c_str(), value.c_str());
    } else {
      std::snprintf(line, sizeof line, "  %4d  %-10s %-24s %-14s ", p.index, p.id.c_str(), p.name.c_str(),
                    value.c_str());
    }
    text += line + ("[" + facts + "]\n");
  }
  return text;
}

std::string infoJson(const PluginInfo& info) {
  nlohmann::ordered_json json;
  json["name"] = info.name;
  json["vendor"] = info.vendor;
  json["product"] = info.product;
  json["uniqueId"] = {{"text", fourCharText(info.uniqueId)}, {"number", info.uniqueId}};
  json["version"] = info.version;
  json["vendorVersion"] = info.vendorVersion;
  json["inputs"] = info.inputs;
  json["outputs"] = info.outputs;
  json["state"] = info.programChunks ? "chunk" : "parameters";
  if (!info.ports.empty()) {
    nlohmann::ordered_json ports = nlohmann::ordered_json::array();
    for (const PortSummary& port : info.ports)
      ports.push_back({{"index", port.index}, {"symbol", port.symbol}, {"kind", port.kind}});
    json["ports"] = ports;
  }
  json["programs"] = info.programs;
  nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
  for (const ParameterInfo& p : info.parameters) {
    nlohmann::ordered_json entry{{"index", p.index}, {"name", p.name}};
    if (!p.id.empty()) entry["id"] = p.id;
    entry["value"] = p.value;
    entry["display"] = p.display;
    entry["label"] = p.label;
    entry["minimum"] = p.minimum;
    entry["maximum"] = p.maximum;
    entry["default"] = {{"value", p.defaultValue}, {"display", p.defaultDisplay}};
    entry["unit"] = p.unit;
    entry["choices"] = p.choices;
    entry["automatable"] = p.automatable;
    parameters.push_back(entry);
  }
  json["parameters"] = parameters;
  // Texts from a plug-in are not always valid UTF-8; invalid bytes are replaced, not fatal.
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace fz::tool
