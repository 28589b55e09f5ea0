#include "tools/lv2-ttl/PortDescription.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "lv2/PortLayout.h"
#include "params/ParameterLayout.h"
#include "params/ShortName.h"
#include "params/ValueDisplay.h"
#include "tools/lv2-ttl/Turtle.h"

namespace fz::lv2ttl {

namespace {

// Controls a knob-page host shows at once, and the steps of a pattern lane's group.
constexpr int32_t kControlsPerGroup = 4;
constexpr int32_t kStepsPerGroup = 16;

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isPatternCell(int32_t index) { return index >= stepIndex(0, 0); }

// The part of a run of `count` ports that `position` falls in, `size` ports to a part: "Mutes 5-8"
// ("mutes_5"), "Device Order 9-10" ("order_9").
PortGroup partOfRun(const std::string& symbol, const std::string& label, int32_t position, int32_t count,
                    int32_t size) {
  const int32_t first = position / size * size + 1;
  const int32_t last = std::min(first + size - 1, count);
  return {symbol + "_" + std::to_string(first), label + " " + std::to_string(first) + "-" + std::to_string(last)};
}

// The global parameters before the device order, each in its group.
PortGroup globalGroup(int32_t index) {
  switch (index) {
    case param::volume:
    case param::mix:
    case param::pan:
    case param::softClip: return {"master", "Master"};
    case param::trigger:
    case param::beats:
    case param::divisions:
    case param::swing: return {"sequencer", "Sequencer"};
    case param::loop:
    case param::seed: return {"loop", "Loop and Seed"};
    case param::bank:
    case param::program: return {"library", "Library"};
    case param::randScene:
    case param::randPattern:
    case param::mutate:
    case param::clear: return {"randomize", "Randomize"};
    default: return {"status", "Status"};
  }
}

PortGroup deviceGroup(int32_t device, int32_t offset) {
  const std::string symbol = lowerCase(kDeviceTags[device]);
  const std::string name = kDeviceNames[device];
  if (offset < block::filter) return {symbol + "_out", name + " Out"};
  if (offset < block::firstSlot) return {symbol + "_filter", name + " Filter"};
  const int32_t part = (offset - block::firstSlot) / kControlsPerGroup + 1;
  return {symbol + "_settings_" + std::to_string(part), name + " Settings " + std::to_string(part)};
}

// Hosts that sort controls show the higher priorities first: the controls a player reaches for
// while playing before those that shape a sound.
std::optional<int> displayPriority(int32_t index) {
  switch (index) {
    case param::volume:
    case param::mix:
    case param::pan:
    case param::softClip: return 50;
    case param::trigger:
    case param::beats:
    case param::divisions:
    case param::swing: return 40;
    case param::randScene:
    case param::randPattern:
    case param::mutate:
    case param::clear: return 30;
    default: break;
  }
  if (index >= muteIndex(0) && index < diceIndex(0)) return 20;
  const bool deviceBlock = index >= deviceBlockIndex(1, 0) && index < gateStepIndex(0);
  if (deviceBlock && (index - deviceBlockIndex(1, 0)) % kDeviceBlockSize == block::mix) return 10;
  return std::nullopt;
}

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
            std::to_string(value) + " ]";
  }
  return text + " ;\n";
}

}  // namespace

PortGroup portGroup(int32_t index) {
  if (index < orderSlotIndex(1)) return globalGroup(index);
  if (index < deviceBlockIndex(1, 0)) {
    return partOfRun("order", "Device Order", index - orderSlotIndex(1), kEffectDeviceCount, kControlsPerGroup);
  }
  if (index < gateStepIndex(0)) {
    const int32_t offset = index - deviceBlockIndex(1, 0);
    return deviceGroup(offset / kDeviceBlockSize + 1, offset % kDeviceBlockSize);
  }
  if (index < muteIndex(0)) {
    return partOfRun("gatesteps", "Gate Steps", index - gateStepIndex(0), kGateStepCount, kControlsPerGroup);
  }
  if (index < diceIndex(0))
    return partOfRun("mutes", "Mutes", index - muteIndex(0), kDeviceTypeCount, kControlsPerGroup);
  if (index < stepIndex(0, 0))
    return partOfRun("dice", "Dice", index - diceIndex(0), kDeviceTypeCount, kControlsPerGroup);
  const int32_t lane = (index - stepIndex(0, 0)) / kPatternLength;
  const int32_t step = (index - stepIndex(0, 0)) % kPatternLength;
  return partOfRun("pattern_" + lowerCase(kDeviceTags[lane]), std::string(kDeviceTags[lane]) + " Steps", step,
                   kPatternLength, kStepsPerGroup);
}

PortGroup performGroup(int32_t index) {
  const bool deviceMix = index >= deviceBlockIndex(1, 0) && index < gateStepIndex(0);
  if (!deviceMix) return portGroup(index);
  const int32_t device = (index - deviceBlockIndex(1, 0)) / kDeviceBlockSize;
  return partOfRun("mixes", "Device Mix", device, kEffectDeviceCount, kControlsPerGroup);
}

std::string portSymbol(const ParameterTable& table, int32_t parameter, drel::lv2::perform::PortUnit unit) {
  const std::string& id = table.descriptor(parameter).id;
  return unit == drel::lv2::perform::PortUnit::Plain ? id : id + "_pc";
}

std::vector<PortGroup> portGroups(const ParameterTable& table) {
  std::vector<PortGroup> groups;
  for (int32_t i = 0; i < table.count(); ++i) {
    for (PortGroup group : {portGroup(i), performGroup(i)}) {
      const bool known = std::any_of(groups.begin(), groups.end(),
                                     [&group](const PortGroup& seen) { return seen.symbol == group.symbol; });
      if (!known) groups.push_back(std::move(group));
    }
  }
  return groups;
}

std::string portKind(const ParameterTable& table, uint32_t index) {
  if (table.contains(static_cast<int32_t>(index))) {
    return table.descriptor(static_cast<int32_t>(index)).output ? "control-out" : "control-in";
  }
  switch (index) {
    case drel::lv2::port::inLeft:
    case drel::lv2::port::inRight: return "audio-in";
    case drel::lv2::port::outLeft:
    case drel::lv2::port::outRight: return "audio-out";
    case drel::lv2::port::control:
    case drel::lv2::port::midiIn: return "atom-in";
    case drel::lv2::port::notify: return "atom-out";
    default: return "control-in";
  }
}

std::string parameterPortText(const ParameterTable& table, const std::vector<float>& freshValues, int32_t index,
                              const PortPlace& place) {
  const Parameter& parameter = table.descriptor(index);
  const bool output = parameter.output;
  const bool inFull = place.index == static_cast<uint32_t>(index) && place.unit == drel::lv2::perform::PortUnit::Plain;
  std::string text =
      output ? "    a lv2:OutputPort , lv2:ControlPort ;\n" : "    a lv2:InputPort , lv2:ControlPort ;\n";
  text += "    lv2:index " + std::to_string(place.index) + " ;\n";
  text += "    lv2:symbol " + turtleString(portSymbol(table, index, place.unit)) + " ;\n";
  text += "    lv2:name " + turtleString(parameter.name) + " ;\n";
  if (const std::optional<std::string> shorter = shortParameterName(parameter.name, index)) {
    text += "    lv2:shortName " + turtleString(*shorter) + " ;\n";
  }

  float minimum = parameter.min;
  float maximum = parameter.max;
  const auto slot = static_cast<size_t>(index);
  float defaultValue = !output && slot < freshValues.size() ? freshValues[slot] : parameter.defaultValue;
  std::vector<std::string> properties;
  if (index == param::step) {
    // Counted from 1, as its value text shows it.
    minimum = drel::lv2::port::kFirstShownStep;
    maximum = drel::lv2::port::kLastShownStep;
    defaultValue = drel::lv2::port::kFirstShownStep;
    properties.push_back("lv2:integer");
  } else if (parameter.kind == ParameterKind::Toggle) {
    properties.push_back("lv2:toggled");
    if (parameter.momentary) properties.push_back("pprops:trigger");
  } else if (parameter.kind == ParameterKind::Choice || isPatternCell(index)) {
    properties.push_back("lv2:integer");
    properties.push_back("lv2:enumeration");
  } else if (parameter.kind == ParameterKind::Integer) {
    properties.push_back("lv2:integer");
  }
  if (isPatternCell(index)) properties.push_back("pprops:notAutomatic");
  if (index == param::active) properties.push_back("lv2:toggled");

  // Whole-numbered ports (integers, choices, toggles) carry integer literals, the others decimals.
  const bool whole = parameter.kind != ParameterKind::Continuous || isPatternCell(index) || index == param::step ||
                     index == param::active;
  const auto literal = [whole](float value) {
    return whole ? std::to_string(static_cast<int32_t>(value)) : turtleNumber(value);
  };
  if (place.unit != drel::lv2::perform::PortUnit::Plain) {
    minimum = drel::lv2::perform::portFromPlain(place.unit, minimum);
    maximum = drel::lv2::perform::portFromPlain(place.unit, maximum);
    defaultValue = drel::lv2::perform::portValue(place.unit, defaultValue);
  }
  text += "    lv2:default " + literal(defaultValue) + " ;\n";
  text += "    lv2:minimum " + literal(minimum) + " ;\n";
  text += "    lv2:maximum " + literal(maximum) + " ;\n";
  if (!properties.empty()) {
    text += "    lv2:portProperty ";
    for (size_t k = 0; k < properties.size(); ++k) text += (k > 0 ? " , " : "") + properties[k];
    text += " ;\n";
  }
  if (const std::optional<int> priority = displayPriority(index)) {
    text += "    pprops:displayPriority " + std::to_string(*priority) + " ;\n";
  }
  if (parameter.kind == ParameterKind::Choice || isPatternCell(index)) text += scalePoints(table, index);
  if (index == param::beats) text += "    units:unit units:beat ;\n";
  if (place.unit != drel::lv2::perform::PortUnit::Plain) text += "    units:unit units:pc ;\n";
  text += "    pg:group fz:" + (inFull ? portGroup(index) : performGroup(index)).symbol + "\n";
  return text;
}

}  // namespace fz::lv2ttl
