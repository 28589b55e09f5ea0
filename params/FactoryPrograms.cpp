#include "params/FactoryPrograms.h"

#include <utility>

#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"

namespace fz {

namespace {

struct PatternRow {
  DeviceType device;
  const char* text;
};

struct Setting {
  int32_t index;
  float plain;
};

struct FactoryProgram {
  const char* name;
  int32_t beats;
  int32_t divisions;
  std::vector<PatternRow> patterns;
  std::vector<Setting> settings;
};

char patternCharacter(std::string_view pattern, int32_t step) {
  return step >= 0 && static_cast<size_t>(step) < pattern.size() ? pattern[static_cast<size_t>(step)] : '-';
}

// Writes one plain value; a list shorter than the table keeps its length.
void assign(std::vector<float>& values, int32_t index, float plain) {
  if (index >= 0 && static_cast<size_t>(index) < values.size()) {
    values[static_cast<size_t>(index)] = plain;
  }
}

StepValue compileStep(char current, char previous) {
  switch (current) {
    case '+': return StepHold;
    case '*': return previous == '-' ? StepHold : StepStart;
    default: return StepOff;
  }
}

std::vector<FactoryProgram> factoryPrograms() {
  const auto slot = deviceParameterIndex;
  const auto blockParameter = deviceBlockIndex;
  return {
      {"Bubblegum Stutter",
       8,
       4,
       {{DeviceType::Retrigger, "------------*+++----------*+*+*+"},
        {DeviceType::Reverser, "--------*+++--------------------"},
        {DeviceType::TapeStop, "------------------------*+++++++"}},
       {{slot(DeviceType::Retrigger, 1), 0.33f},
        {slot(DeviceType::Retrigger, 2), 0.5f},
        {slot(DeviceType::Retrigger, 3), 0.4f}}},
      {"Y2K Tapestop",
       8,
       4,
       {{DeviceType::TapeStop, "------------*+++----------*+++++"},
        {DeviceType::Lofi, "*+++++++++++------------*+++++++"}},
       {{slot(DeviceType::TapeStop, 0), 0.45f},
        {slot(DeviceType::TapeStop, 1), 0.2f},
        {slot(DeviceType::Lofi, 0), 0.62f},
        {slot(DeviceType::Lofi, 1), 0.5f},
        {blockParameter(DeviceType::Lofi, block::mix), 0.6f}}},
      {"Digicore Dice",
       8,
       4,
       {{DeviceType::Randomizer, "*+*+*+*+--------*+*+*+*+*+*+*+*+"}},
       {{param::seed, 777.0f},
        {blockParameter(DeviceType::Shuffler, block::weight), 1.0f},
        {blockParameter(DeviceType::Delay, block::weight), 0.0f},
        {blockParameter(DeviceType::Retrigger, block::weight), 0.9f},
        {blockParameter(DeviceType::Reverser, block::weight), 0.6f},
        {blockParameter(DeviceType::Modulator, block::weight), 0.2f}}},
      {"Glossy Gate",
       8,
       4,
       {{DeviceType::Gater, "*+++++++++++++++++++++++++++++++"}},
       {{slot(DeviceType::Gater, 0), 0.15f},
        {slot(DeviceType::Gater, 1), 0.4f},
        {slot(DeviceType::Gater, 3), 1.0f},
        {gateStepIndex(0), 1.0f},
        {gateStepIndex(1), 0.0f},
        {gateStepIndex(2), 1.0f},
        {gateStepIndex(3), 0.3f},
        {gateStepIndex(4), 1.0f},
        {gateStepIndex(5), 0.0f},
        {gateStepIndex(6), 0.8f},
        {gateStepIndex(7), 0.0f},
        {gateStepIndex(8), 1.0f},
        {gateStepIndex(9), 0.0f},
        {gateStepIndex(10), 1.0f},
        {gateStepIndex(11), 0.3f},
        {gateStepIndex(12), 1.0f},
        {gateStepIndex(13), 0.6f},
        {gateStepIndex(14), 0.2f},
        {gateStepIndex(15), 1.0f}}},
      {"Nightcore Chop",
       8,
       4,
       {{DeviceType::Shuffler, "*+++++++++++++++++++++++++++++++"}},
       {{slot(DeviceType::Shuffler, 0), static_cast<float>(TimingEven)},
        {slot(DeviceType::Shuffler, 1), 0.5f},
        {slot(DeviceType::Shuffler, 2), 0.33f},
        {slot(DeviceType::Shuffler, 3), 0.6f},
        {slot(DeviceType::Shuffler, 4), 0.7f},
        {slot(DeviceType::Shuffler, 5), 0.35f},
        {slot(DeviceType::Shuffler, 6), 0.15f}}},
      {"Frizz Crush",
       8,
       4,
       {{DeviceType::Lofi, "*+++----*+++----*+++----*+++++++"},
        {DeviceType::Distortion, "----*+------*+------------*+++++"}},
       {{slot(DeviceType::Lofi, 0), 0.4f},
        {slot(DeviceType::Lofi, 1), 0.25f},
        {slot(DeviceType::Distortion, 0), 2.0f},  // "Fold"
        {slot(DeviceType::Distortion, 1), 0.45f}}},
      {"Sparkle Delay",
       8,
       4,
       {{DeviceType::Delay, "*+------*+------*+------*+++++++"},
        {DeviceType::Reverser, "--------------------------*+++++"}},
       {{slot(DeviceType::Delay, 0), 0.333f},
        {slot(DeviceType::Delay, 1), static_cast<float>(TimingDotted)},
        {slot(DeviceType::Delay, 4), 0.8f},
        {slot(DeviceType::Delay, 5), 0.55f},
        {blockParameter(DeviceType::Delay, block::filter), 3.0f},  // "BP"
        {blockParameter(DeviceType::Delay, block::cutoff), 0.7f}}},
      {"Hyper Roll Build",
       8,
       4,
       {{DeviceType::Retrigger, "----------------*+++++++++++++++"}},
       {{blockParameter(DeviceType::Retrigger, block::filter), 2.0f},  // "HP"
        {blockParameter(DeviceType::Retrigger, block::cutoff), 0.35f},
        {slot(DeviceType::Retrigger, 1), 0.17f},
        {slot(DeviceType::Retrigger, 2), 0.67f},
        {slot(DeviceType::Retrigger, 3), 0.0f},
        {slot(DeviceType::Retrigger, 4), 0.1f}}},
      {"Vapor Reverse",
       8,
       4,
       {{DeviceType::Reverser, "*+++++++--------*+++++++++++++++"},
        {DeviceType::Delay, "*+++++++--------*+++++++++++++++"}},
       {{slot(DeviceType::Reverser, 0), 0.0f},
        {slot(DeviceType::Reverser, 2), 0.3f},
        {slot(DeviceType::Delay, 0), 0.375f},
        {slot(DeviceType::Delay, 4), 0.4f},
        {slot(DeviceType::Delay, 5), 0.6f}}},
      {"Chipmunk Grain",
       8,
       4,
       {{DeviceType::Stretcher, "*+++++++--------*+++++++--------"},
        {DeviceType::Modulator, "--------*+++----*+++------------"}},
       {{slot(DeviceType::Stretcher, 6), 0.3f},
        {slot(DeviceType::Stretcher, 0), 0.4f},
        {slot(DeviceType::Stretcher, 1), 0.3f},
        {slot(DeviceType::Modulator, 0), 0.55f},
        {slot(DeviceType::Modulator, 2), 0.2f}}},
      {"8-Bit Stutter",
       4,
       8,
       {{DeviceType::Retrigger, "*+*+*+*+--------*+++*+++--------"},
        {DeviceType::Lofi, "--------*+++++++--------*+++++++"}},
       {{slot(DeviceType::Lofi, 0), 0.55f},
        {slot(DeviceType::Lofi, 1), 0.33f},
        {slot(DeviceType::Retrigger, 1), 0.33f},
        {slot(DeviceType::Retrigger, 2), 0.5f}}},
      {"Chaos Candy (8 beats)",
       8,
       4,
       {{DeviceType::Randomizer, "*+--*+--*+*+--*+*+--*+--*+*+*+*+"}},
       {{param::seed, 4242.0f},
        {blockParameter(DeviceType::TapeStop, block::weight), 0.4f},
        {blockParameter(DeviceType::Stretcher, block::weight), 0.5f},
        {blockParameter(DeviceType::Delay, block::weight), 0.1f}}},
  };
}

}  // namespace

void setPattern(std::vector<float>& values, DeviceType device, std::string_view pattern) {
  for (int32_t step = 0; step < kPatternLength; ++step) {
    const StepValue value = compileStep(patternCharacter(pattern, step), patternCharacter(pattern, step - 1));
    assign(values, stepIndex(device, step), static_cast<float>(value));
  }
}

std::vector<float> defaultProgramValues(const ParameterTable& table) {
  std::vector<float> values(static_cast<size_t>(table.count()));
  for (int32_t index = 0; index < table.count(); ++index) {
    values[static_cast<size_t>(index)] = table.descriptor(index).defaultValue;
  }
  for (int32_t device = 0; device < kDeviceTypeCount; ++device) {
    setPattern(values, static_cast<DeviceType>(device), "");
  }
  return values;
}

std::vector<drel::Program> buildFactoryPrograms(const ParameterTable& table) {
  std::vector<drel::Program> programs;
  for (const FactoryProgram& program : factoryPrograms()) {
    std::vector<float> values = defaultProgramValues(table);
    assign(values, param::beats, static_cast<float>(program.beats));
    assign(values, param::divisions, static_cast<float>(program.divisions));
    for (const PatternRow& row : program.patterns) {
      setPattern(values, row.device, row.text);
    }
    for (const Setting& setting : program.settings) {
      assign(values, setting.index, setting.plain);
    }
    programs.push_back(drel::Program{program.name, std::move(values)});
  }
  return programs;
}

}  // namespace fz
