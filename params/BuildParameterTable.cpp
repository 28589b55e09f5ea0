#include <span>
#include <string>
#include <vector>

#include "params/DeviceParameters.h"
#include "params/ParameterBuilders.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"

namespace fz {

namespace {

Parameter continuous(const std::string& id, const std::string& name, float defaultValue) {
  Parameter p;
  p.id = id;
  p.name = name;
  p.defaultValue = defaultValue;
  return p;
}

Parameter integer(const std::string& id, const std::string& name, float min, float max, float defaultValue) {
  Parameter p = continuous(id, name, defaultValue);
  p.kind = ParameterKind::Integer;
  p.min = min;
  p.max = max;
  p.decimals = 0;
  return p;
}

Parameter toggle(const std::string& id, const std::string& name, float defaultValue) {
  Parameter p = continuous(id, name, defaultValue);
  p.kind = ParameterKind::Toggle;
  return p;
}

// Program content of its own, untouched by a library load (Bank, Program, the Mutes).
Parameter keptOnLoad(Parameter p) {
  p.keptOnLoad = true;
  return p;
}

// A gain shown as a percentage of unity gain (Volume and the device volumes).
Parameter gain(Parameter p) {
  p.gain = true;
  return p;
}

// Rand Scene, Rand Pattern, Mutate, Clear and the Dice: on starts the action, which sets it off.
Parameter trigger(const std::string& id, const std::string& name) {
  Parameter p;
  p.kind = ParameterKind::Toggle;
  p.id = id;
  p.name = name;
  p.momentary = true;
  p.keptOnLoad = true;
  return p;
}

void addGlobalParameters(ParameterTable& table) {
  table.add(gain(continuous("volume", "Volume", 0.5f)));
  table.add(continuous("mix", "Mix", 1.0f));
  table.add(continuous("pan", "Pan", 0.5f));
  table.add(toggle("softclip", "Soft Clip", 0.0f));
  table.add(makeChoiceParameter("trigger", "Trigger", {"Host", "Gate", "Latch", "Free"}, TriggerFree));
  table.add(integer("beats", "Beats", 1, 8, 4));
  table.add(integer("divs", "Divisions", 2, 8, 4));
  table.add(toggle("loop", "Loop", 1.0f));
  table.add(integer("seed", "Seed", 0, 999999, 1234));
  table.add(keptOnLoad(continuous("bank", "Bank", 0.0f)));
  table.add(keptOnLoad(integer("program", "Program", 1, 16, 1)));
  table.add(trigger("randscene", "Rand Scene"));
  table.add(trigger("randpat", "Rand Pattern"));
  table.add(trigger("mutate", "Mutate"));
  table.add(trigger("clear", "Clear"));
  table.add(continuous("swing", "Swing", 0.0f));
  addStatusParameter(table, "loaded", "Loaded");
  addStatusParameter(table, "step", "Step");
  addStatusParameter(table, "active", "Active");
}

void addOrderSlots(ParameterTable& table) {
  const std::vector<std::string> deviceNames(kDeviceNames.begin() + 1, kDeviceNames.end());
  for (int32_t n = 1; n <= kEffectDeviceCount; ++n) {
    const std::string number = std::to_string(n);
    table.add(makeChoiceParameter("order" + number, "Order " + number, deviceNames, n - 1));
  }
}

// A choice slot's default index from its normalized default.
int32_t choiceDefaultIndex(float normalizedDefault, int32_t choiceCount) {
  return static_cast<int32_t>(normalizedDefault * static_cast<float>(choiceCount - 1) + 0.5f);
}

void addDeviceBlock(ParameterTable& table, int32_t d) {
  DeviceParameterContext context{kDeviceTags[d], kDeviceNames[d], table};
  addDeviceParameter(context, continuous("", "", 0.5f), "w", "Weight");
  addDeviceParameter(context, continuous("", "", 1.0f), "mix", "Mix");
  addDeviceParameter(context, continuous("", "", 0.5f), "pan", "Pan");
  addDeviceParameter(context, gain(continuous("", "", 0.5f)), "vol", "Volume");
  addDeviceParameter(context, makeChoiceParameter("", "", {"Off", "LP", "HP", "BP", "BS"}, 0), "ft", "Filter");
  addDeviceParameter(context, continuous("", "", 0.5f), "fq", "Cutoff");
  addDeviceParameter(context, continuous("", "", 0.2f), "q", "Q");
  for (int32_t k = 0; k < kDeviceSlotCount; ++k) {
    std::string slotName = deviceParameterName(d, k);
    if (slotName.empty()) slotName = "Slot " + std::to_string(k + 1);
    const std::span<const char* const> choices = deviceChoices(d, k);
    const auto choiceCount = static_cast<int32_t>(choices.size());
    const Parameter slot = choiceCount > 0 ? makeChoiceParameter("", "", {choices.begin(), choices.end()},
                                                                 choiceDefaultIndex(deviceDefault(d, k), choiceCount))
                                           : continuous("", "", deviceDefault(d, k));
    std::string idSuffix = "s";
    idSuffix += std::to_string(k);
    addDeviceParameter(context, slot, idSuffix, slotName);
  }
}

constexpr float kGateStepDefaults[kGateStepCount] = {1.0f, 0.2f, 0.7f, 0.2f, 1.0f, 0.2f, 0.7f, 0.4f,
                                                     1.0f, 0.2f, 0.7f, 0.2f, 1.0f, 0.5f, 0.8f, 0.3f};

void addGateSteps(ParameterTable& table) {
  for (int32_t k = 0; k < kGateStepCount; ++k) {
    Parameter p;
    p.id = "gstep" + std::to_string(k);
    p.name = "Gate Step " + std::to_string(k + 1);
    p.defaultValue = kGateStepDefaults[k];
    table.add(p);
  }
}

void addMutesAndDice(ParameterTable& table) {
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    const std::string tag = kDeviceTags[t];
    table.add(keptOnLoad(toggle("mute" + tag, "Mute " + tag, 0.0f)));
  }
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    const std::string tag = kDeviceTags[t];
    table.add(trigger("lrand" + tag, "Dice " + tag));
  }
}

void addStepPatterns(ParameterTable& table) {
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    const std::string tag = kDeviceTags[t];
    for (int32_t s = 0; s < kPatternLength; ++s) {
      Parameter p;
      p.kind = ParameterKind::Integer;
      p.id = "st" + tag + std::to_string(s);
      p.name = tag + " " + std::to_string(s + 1);
      p.min = 0.0f;
      p.max = 2.0f;
      p.decimals = 0;
      table.add(p);
    }
  }
}

}  // namespace

void buildParameterTable(ParameterTable& table) {
  addGlobalParameters(table);
  addOrderSlots(table);
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) addDeviceBlock(table, d);
  addGateSteps(table);
  addMutesAndDice(table);
  addStepPatterns(table);
}

}  // namespace fz
