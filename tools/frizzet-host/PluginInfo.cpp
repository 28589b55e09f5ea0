#include "tools/frizzet-host/PluginInfo.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "tools/frizzet-host/FrizzetIdentity.h"
#include "tools/frizzet-host/PresetFile.h"
#include "tools/vsthost/VstHost.h"

namespace tool {

std::vector<std::string> programNames(vsthost::LoadedPlugin& plugin) {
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

PluginInfo describePlugin(vsthost::LoadedPlugin& plugin) {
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
  info.programs = programNames(plugin);

  ParameterTable table;
  if (isFrizzet(plugin)) buildParameterTable(table);
  for (int32_t i = 0; i < plugin.numParams(); ++i) {
    ParameterInfo parameter;
    parameter.index = i;
    parameter.name = plugin.parameterName(i);
    if (table.contains(i)) parameter.id = table.descriptor(i).id;
    parameter.display = plugin.parameterDisplay(i);
    parameter.label = plugin.parameterLabel(i);
    parameter.value = plugin.getParameter(i);
    info.parameters.push_back(parameter);
  }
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
  text += "Programs: " + std::to_string(info.programs.size()) + "\n";
  for (size_t i = 0; i < info.programs.size(); ++i) {
    std::snprintf(line, sizeof line, "  %3zu  %s\n", i + 1, info.programs[i].c_str());
    text += line;
  }
  text += "Parameters: " + std::to_string(info.parameters.size()) + "\n";
  for (const ParameterInfo& p : info.parameters) {
    const std::string value = p.display + (p.label.empty() ? "" : " " + p.label);
    if (p.id.empty()) {
      std::snprintf(line, sizeof line, "  %4d  %-24s %s\n", p.index, p.name.c_str(), value.c_str());
    } else {
      std::snprintf(line, sizeof line, "  %4d  %-10s %-24s %s\n", p.index, p.id.c_str(), p.name.c_str(), value.c_str());
    }
    text += line;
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
  json["programs"] = info.programs;
  nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
  for (const ParameterInfo& p : info.parameters) {
    nlohmann::ordered_json entry{{"index", p.index}, {"name", p.name}};
    if (!p.id.empty()) entry["id"] = p.id;
    entry["value"] = p.value;
    entry["display"] = p.display;
    entry["label"] = p.label;
    parameters.push_back(entry);
  }
  json["parameters"] = parameters;
  // Texts from a plug-in are not always valid UTF-8; invalid bytes are replaced, not fatal.
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tool
