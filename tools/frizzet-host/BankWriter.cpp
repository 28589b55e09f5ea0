#include "tools/frizzet-host/BankWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "params/DeviceParameters.h"

namespace fz::tool {

namespace {

constexpr int32_t kLeadingValues = 10;   // not read
constexpr int32_t kUnreadPerDevice = 6;  // after each device's block
constexpr int32_t kFilterChoices = 5;

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The shortest decimal text that reads back as the same float.
std::string number(float value) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

std::string element(const std::string& tag, const std::string& content) {
  return "<" + tag + ">" + content + "</" + tag + ">";
}

// A choice's index as the fraction across its choices that the reader rounds back to it.
float fraction(float index, int32_t choices) { return choices > 1 ? index / static_cast<float>(choices - 1) : 0.0f; }

std::string parameterValues(const BankProgram& program) {
  std::string text;
  for (int32_t i = 0; i < kLeadingValues; ++i) text += "0 ";
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
    for (int32_t c = 0; c < kDeviceBlockSize; ++c) {
      float x = program.plain[static_cast<size_t>(deviceBlockIndex(d, c))];
      if (c == block::filter) {
        x = fraction(x, kFilterChoices);
      } else if (c >= block::firstSlot) {
        const int32_t n = deviceChoiceCount(d, c - block::firstSlot);
        if (n >= 1) x = fraction(x, n);
      }
      text += number(x) + " ";
    }
    for (int32_t i = 0; i < kUnreadPerDevice; ++i) text += "0 ";
  }
  text.pop_back();
  return text;
}

std::string stepRow(const BankProgram& program, int32_t device) {
  std::string row;
  for (int32_t s = 0; s < kPatternLength; ++s) {
    const auto value = static_cast<int32_t>(program.plain[static_cast<size_t>(stepIndex(device, s))]);
    row += value == StepStart ? '*' : value == StepHold ? '+' : '-';
  }
  return row;
}

std::string programText(const BankProgram& program) {
  const auto& v = program.plain;
  std::string order;
  for (int32_t n = 1; n <= kEffectDeviceCount; ++n)
    order += (n > 1 ? "," : "") + std::to_string(static_cast<int32_t>(v[static_cast<size_t>(orderSlotIndex(n))]) + 1);
  std::string sequencer = element("NumBeats", std::to_string(static_cast<int32_t>(v[param::beats]))) +
                          element("NumStepsPerBeat", std::to_string(static_cast<int32_t>(v[param::divisions]))) +
                          element("LoopEnabled", v[param::loop] != 0.0f ? "true" : "false");
  for (int32_t t = 0; t < kDeviceTypeCount; ++t)
    sequencer += element("Sequence" + std::to_string(t), stepRow(program, t));
  std::string gateSteps;
  for (int32_t k = 0; k < kGateStepCount; ++k)
    gateSteps += (k > 0 ? " " : "") + number(v[static_cast<size_t>(gateStepIndex(k))]);
  const std::string scene = element("ParameterValues", parameterValues(program)) + element("Sequencer", sequencer) +
                            element("Seed", std::to_string(static_cast<int64_t>(v[param::seed]))) +
                            element("GaterVolumeSteps", gateSteps);
  return element("Name", escaped(program.name)) +
         element("TriggerMode", std::to_string(std::min(static_cast<int32_t>(v[param::trigger]),
                                                        static_cast<int32_t>(TriggerLatch)))) +
         element("MasterMix", number(v[param::mix])) + element("MasterPanning", number(v[param::pan])) +
         element("MasterVolume", number(v[param::volume])) +
         element("SoftClip", v[param::softClip] != 0.0f ? "true" : "false") + element("DeviceOrder", order) +
         element("ActiveSceneIndex", "0") + element("Scene0", scene);
}

}  // namespace

std::string bankFileText(const std::vector<BankProgram>& programs) {
  std::string text = "<Bank>\n";
  for (size_t i = 0; i < programs.size(); ++i)
    text += "  " + element("Program" + std::to_string(i), programText(programs[i])) + "\n";
  return text + "</Bank>\n";
}

}  // namespace fz::tool
