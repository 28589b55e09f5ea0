#include "tools/lv2-ttl/PortDescription.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "lv2/PortLayout.h"
#include "params/ParameterLayout.h"
#include "params/ValueDisplay.h"
#include "tools/lv2-ttl/Turtle.h"

namespace {

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Where a run of parameters begins.
struct GroupStart {
  int32_t first;
  const char* symbol;
  const char* label;
};

constexpr GroupStart kGlobalGroups[] = {
    {param::volume, "master", "Master"},         {param::trigger, "sequencer", "Sequencer"},
    {param::bank, "library", "Library"},         {param::randScene, "randomize", "Randomize"},
    {param::swing, "sequencer", "Sequencer"},    {param::loaded, "status", "Status"},
    {orderSlotIndex(1), "order", "Device Order"}};

bool isPatternCell(int32_t index) { return index >= stepIndex(0, 0); }

// The text a port's scale point shows for a plain value: the plug-in's own value text.
std::string valueText(const ParameterTable& table, int32_t index, float plain) {
  const DisplaySources sources{table, nullptr, {}};
  const std::optional<std::string> shown = parameterDisplayText(index, plain, sources);
  return shown ? *shown : table.descriptor(index).formatValue(plain);
}

std::string scalePoints(const ParameterTable& table, int32_t index) {
  const Parameter& parameter = table.descriptor(index);
  std::string text;
  for (int32_t value = static_cast<int32_t>(parameter.min); value <= static_cast<int32_t>(parameter.max); ++value) {
    text += text.empty() ? "    lv2:scalePoint " : " ,\n        ";
    text += "[ rdfs:label " + turtleString(valueText(table, index, static_cast<float>(value))) + " ; rdf:value " +
            turtleNumber(static_cast<float>(value)) + " ]";
  }
  return text + " ;\n";
}

}  // namespace

PortGroup portGroup(int32_t index) {
  if (index < deviceBlockIndex(1, 0)) {
    const GroupStart* group = kGlobalGroups;
    for (const GroupStart& start : kGlobalGroups) {
      if (index >= start.first) group = &start;
    }
    return {group->symbol, group->label};
  }
  if (index < gateStepIndex(0)) {
    const int32_t device = (index - deviceBlockIndex(1, 0)) / kDeviceBlockSize + 1;
    return {lowerCase(kDeviceTags[device]), kDeviceNames[device]};
  }
  if (index < muteIndex(0)) return {"gatesteps", "Gate Steps"};
  if (index < diceIndex(0)) return {"mutes", "Mutes"};
  if (index < stepIndex(0, 0)) return {"dice", "Dice"};
  const int32_t row = (index - stepIndex(0, 0)) / kPatternLength;
  return {"pattern_" + lowerCase(kDeviceTags[row]), std::string(kDeviceNames[row]) + " Pattern"};
}

std::vector<PortGroup> portGroups(const ParameterTable& table) {
  std::vector<PortGroup> groups;
  for (int32_t i = 0; i < table.count(); ++i) {
    PortGroup group = portGroup(i);
    const bool known = std::any_of(groups.begin(), groups.end(),
                                   [&group](const PortGroup& seen) { return seen.symbol == group.symbol; });
    if (!known) groups.push_back(std::move(group));
  }
  return groups;
}

std::string portKind(uint32_t index) {
  if (index < static_cast<uint32_t>(kParameterCount)) {
    return lv2port::isStatusParameter(static_cast<int32_t>(index)) ? "control-out" : "control-in";
  }
  switch (index) {
    case lv2port::inLeft:
    case lv2port::inRight: return "audio-in";
    case lv2port::outLeft:
    case lv2port::outRight: return "audio-out";
    case lv2port::control:
    case lv2port::midiIn: return "atom-in";
    case lv2port::notify: return "atom-out";
    default: return "control-in";
  }
}

std::string parameterPortText(const ParameterTable& table, int32_t index) {
  const Parameter& parameter = table.descriptor(index);
  const bool output = lv2port::isStatusParameter(index);
  std::string text =
      output ? "    a lv2:OutputPort , lv2:ControlPort ;\n" : "    a lv2:InputPort , lv2:ControlPort ;\n";
  text += "    lv2:index " + std::to_string(index) + " ;\n";
  text += "    lv2:symbol " + turtleString(parameter.id) + " ;\n";
  text += "    lv2:name " + turtleString(parameter.name) + " ;\n";

  float minimum = parameter.min;
  float maximum = parameter.max;
  float defaultValue = parameter.defaultValue;
  std::vector<std::string> properties;
  if (index == param::step) {
    // Counted from 1, as its value text shows it.
    minimum = lv2port::kFirstShownStep;
    maximum = lv2port::kLastShownStep;
    defaultValue = lv2port::kFirstShownStep;
    properties.push_back("lv2:integer");
  } else if (parameter.kind == ParameterKind::Toggle) {
    properties.push_back("lv2:toggled");
    if (lv2port::isTriggerParameter(index)) properties.push_back("pprops:trigger");
  } else if (parameter.kind == ParameterKind::Choice || isPatternCell(index)) {
    properties.push_back("lv2:integer");
    properties.push_back("lv2:enumeration");
  } else if (parameter.kind == ParameterKind::Integer) {
    properties.push_back("lv2:integer");
  }
  if (isPatternCell(index)) properties.push_back("pprops:notAutomatic");
  if (index == param::active) properties.push_back("lv2:toggled");

  text += "    lv2:default " + turtleNumber(defaultValue) + " ;\n";
  text += "    lv2:minimum " + turtleNumber(minimum) + " ;\n";
  text += "    lv2:maximum " + turtleNumber(maximum) + " ;\n";
  if (!properties.empty()) {
    text += "    lv2:portProperty ";
    for (size_t k = 0; k < properties.size(); ++k) text += (k > 0 ? " , " : "") + properties[k];
    text += " ;\n";
  }
  if (parameter.kind == ParameterKind::Choice || isPatternCell(index)) text += scalePoints(table, index);
  if (index == param::beats) text += "    units:unit units:beat ;\n";
  text += "    pg:group fz:" + portGroup(index).symbol + "\n";
  return text;
}
