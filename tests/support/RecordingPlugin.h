#pragma once
// A small drel::Plugin that records what the base class asks of it, for tests of the host shell.

#include <cstdlib>
#include <string>
#include <vector>

#include "params/ParameterBuilders.h"
#include "plugin/FloatingPointMode.h"
#include "plugin/Plugin.h"
#include "vst2/VstInstance.h"

namespace fz::testing {

struct ParameterChange {
  int32_t index;
  float plain;
};

class RecordingPlugin : public drel::Plugin {
 public:
  // Parameters: 0 Continuous 0..1, 1 Choice of four, 2 Toggle, 3 Integer 1..8.
  static constexpr int32_t kContinuous = 0;
  static constexpr int32_t kChoice = 1;
  static constexpr int32_t kToggle = 2;
  static constexpr int32_t kInteger = 3;

  RecordingPlugin() {
    Parameter mix;
    mix.id = "mix";
    mix.name = "Mix";
    mix.defaultValue = 1.0f;
    parameters.add(mix);
    parameters.add(makeChoiceParameter("trigger", "Trigger", {"Host", "Gate", "Latch", "Free"}, 3));
    Parameter toggle;
    toggle.kind = ParameterKind::Toggle;
    toggle.id = "loop";
    toggle.name = "Loop";
    parameters.add(toggle);
    Parameter integer;
    integer.kind = ParameterKind::Integer;
    integer.id = "beats";
    integer.name = "Beats";
    integer.min = 1.0f;
    integer.max = 8.0f;
    integer.defaultValue = 4.0f;
    integer.decimals = 0;
    parameters.add(integer);
  }

  bool prepare(double rate, int32_t maxBlockSize) override {
    calls.push_back("prepare " + std::to_string(static_cast<int>(rate)) + " " + std::to_string(maxBlockSize));
    return prepareSucceeds;
  }
  void reset() noexcept override { calls.push_back("reset"); }
  bool prepareSucceeds = true;
  void parameterChanged(int32_t index, float plain) override { changes.push_back({index, plain}); }

  void process(const drel::ProcessContext& context) noexcept override {
    calls.push_back("process " + std::to_string(context.numSamples));
    lastContext = context;
    seenEvents.assign(context.events, context.events + context.numEvents);
    outputsAtStart.clear();
    for (int32_t channel = 0; context.outputs != nullptr && channel < context.numOutputs; ++channel) {
      const float* buffer = context.outputs[channel];
      outputsAtStart.emplace_back(buffer ? buffer : nullptr, buffer ? buffer + context.numSamples : nullptr);
    }
    flushToZeroInside = drel::flushToZeroEnabled();
    volatile float tiny = 1.0e-30f;
    volatile float factor = 1.0e-10f;
    denormalProductInside = tiny * factor;
    for (const drel::MidiEvent& event : eventsToSend) midiOut.events[midiOut.count++] = event;
  }

  // What a concrete plug-in sets up; the tests change it between cases.
  drel::PluginIdentity& editableIdentity() { return description; }
  std::vector<drel::Program>& editablePrograms() { return programs; }
  const drel::MidiQueue& outgoing() const { return midiOut; }

  std::vector<std::string> calls;
  std::vector<ParameterChange> changes;
  drel::ProcessContext lastContext;
  std::vector<drel::MidiEvent> seenEvents;
  std::vector<std::vector<float>> outputsAtStart;
  bool flushToZeroInside = false;
  float denormalProductInside = -1.0f;
  std::vector<drel::MidiEvent> eventsToSend;
};

// An effect record around a plug-in, as the entry point would make it (the plug-in is not owned).
struct RecordOwner {
  explicit RecordOwner(drel::Plugin& plugin)
      : effect(static_cast<drel::vst2::AEffect*>(std::calloc(1, sizeof(drel::vst2::AEffect)))),
        instance(plugin, nullptr) {
    effect->object = &instance;
    instance.effect = effect;
  }
  ~RecordOwner() { std::free(effect); }
  RecordOwner(const RecordOwner&) = delete;
  RecordOwner& operator=(const RecordOwner&) = delete;
  drel::vst2::AEffect* effect;
  drel::vst2::VstInstance instance;
};

}  // namespace fz::testing
