#include "library/ProgramParser.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "library/BankText.h"
#include "library/ContentConversion.h"
#include "params/DeviceParameters.h"

namespace fz {

namespace {

constexpr uint64_t kSeedRange = 1000000;
// The file carries 20 numbers per device after 10 leading ones; the first 14 of each group are
// the device's block.
constexpr size_t kLeadingValues = 10;
constexpr size_t kValuesPerDevice = 20;
constexpr int32_t kFilterChoices = 5;

float nearest(float x) { return std::round(x); }

float limited(int32_t value, int32_t lo, int32_t hi) { return static_cast<float>(std::clamp(value, lo, hi)); }

// The file counts devices from 1 (Modulator) to 10 (Shuffler); the Order slots hold 0..9. Listed
// devices fill the slots in order (repeats allowed), and the devices not listed follow in
// ascending order.
void readDeviceOrder(const std::vector<float>& list, ProgramValues& values) {
  int32_t count = 0;
  for (float x : list) {
    const float k = std::trunc(x) - 1.0f;
    if (k >= 0.0f && k <= 9.0f && count < kEffectDeviceCount) {
      values[static_cast<size_t>(orderSlotIndex(1 + count++))] = k;
    }
  }
  for (int32_t v = 0; v < kEffectDeviceCount && count < kEffectDeviceCount; ++v) {
    const auto first = values.begin() + orderSlotIndex(1);
    if (std::find(first, first + count, static_cast<float>(v)) == first + count) {
      values[static_cast<size_t>(orderSlotIndex(1 + count++))] = static_cast<float>(v);
    }
  }
}

// Fractions 0..1 for every device block entry the list reaches; choices become choice indices.
void readDeviceBlocks(const std::vector<float>& list, ProgramValues& values) {
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
    for (int32_t c = 0; c < kDeviceBlockSize; ++c) {
      const size_t j = kLeadingValues + static_cast<size_t>(d - 1) * kValuesPerDevice + static_cast<size_t>(c);
      if (j >= list.size()) break;
      float x = std::clamp(list[j], 0.0f, 1.0f);
      if (c == block::filter) {
        x = nearest(x * (kFilterChoices - 1));
      } else if (c >= block::firstSlot) {
        const int32_t n = deviceChoiceCount(d, c - block::firstSlot);
        if (n >= 1) x = nearest(x * static_cast<float>(n - 1));
      }
      values[static_cast<size_t>(deviceBlockIndex(d, c))] = x;
    }
  }
}

// "+" holds, "*" starts (or holds when it opens the row or follows "-"), anything else is off.
void readStepRow(const std::string& steps, int32_t device, ProgramValues& values) {
  for (int32_t s = 0; s < kPatternLength; ++s) {
    StepValue value = StepOff;
    if (static_cast<size_t>(s) < steps.size()) {
      const char b = steps[static_cast<size_t>(s)];
      if (b == '+') {
        value = StepHold;
      } else if (b == '*') {
        value = (s == 0 || steps[static_cast<size_t>(s) - 1] == '-') ? StepHold : StepStart;
      }
    }
    values[static_cast<size_t>(stepIndex(device, s))] = static_cast<float>(value);
  }
}

void readSequencer(const std::string& text, TextRange sequencer, ProgramValues& values) {
  values[param::beats] = limited(readInteger(elementText(text, "NumBeats", sequencer, "4")), 1, 8);
  values[param::divisions] = limited(readInteger(elementText(text, "NumStepsPerBeat", sequencer, "4")), 2, 8);
  values[param::loop] = readBoolean(elementText(text, "LoopEnabled", sequencer, "true")) ? 1.0f : 0.0f;
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    readStepRow(elementText(text, "Sequence" + std::to_string(t), sequencer, ""), t, values);
  }
}

void readGateSteps(const std::vector<float>& list, ProgramValues& values) {
  const size_t count = std::min(list.size(), static_cast<size_t>(kGateStepCount));
  for (size_t k = 0; k < count; ++k) {
    values[static_cast<size_t>(gateStepIndex(static_cast<int32_t>(k)))] = std::clamp(list[k], 0.0f, 1.0f);
  }
}

}  // namespace

bool parseProgram(const std::string& text, const ProgramSpan& span, ProgramValues& values) {
  const size_t end = static_cast<size_t>(std::min<uint64_t>(span.end, text.size()));
  const TextRange program{static_cast<size_t>(std::min<uint64_t>(span.begin, end)), end};

  values[param::trigger] = limited(readInteger(elementText(text, "TriggerMode", program, "0")), 0, 2);
  values[param::mix] = readReal(elementText(text, "MasterMix", program, "1"));
  values[param::pan] = readReal(elementText(text, "MasterPanning", program, "0.5"));
  values[param::volume] = readReal(elementText(text, "MasterVolume", program, "0.5"));
  values[param::softClip] = readBoolean(elementText(text, "SoftClip", program, "false")) ? 1.0f : 0.0f;
  readDeviceOrder(readNumberList(elementText(text, "DeviceOrder", program, "")), values);

  const int32_t sceneIndex = readInteger(elementText(text, "ActiveSceneIndex", program, "0"));
  std::optional<TextRange> scene = findElement(text, "Scene" + std::to_string(sceneIndex), program);
  if (!scene) scene = findElement(text, "Scene0", program);
  if (!scene) return false;

  readDeviceBlocks(readNumberList(elementText(text, "ParameterValues", *scene, "")), values);
  if (const std::optional<TextRange> sequencer = findElement(text, "Sequencer", *scene)) {
    readSequencer(text, *sequencer, values);
  }
  values[param::seed] = static_cast<float>(readUnsigned(elementText(text, "Seed", *scene, "1234")) % kSeedRange);
  readGateSteps(readNumberList(elementText(text, "GaterVolumeSteps", *scene, "")), values);
  return true;
}

}  // namespace fz
