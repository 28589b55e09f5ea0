#include "vst2/Dispatcher.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "params/TextCut.h"
#include "plugin/Plugin.h"
#include "vst2/VstInstance.h"

using namespace fz;

namespace drel::vst2 {
namespace {

constexpr intptr_t kVstVersion = 2400;
constexpr intptr_t kMidiChannelCount = 16;
constexpr size_t kParameterPropertiesLabelLimit = sizeof(VstParameterProperties::label) - 1;
constexpr size_t kParameterPropertiesShortLabelLimit = sizeof(VstParameterProperties::shortLabel) - 1;
constexpr const char* kDefaultProgramName = "Default";

struct Request {
  AEffect* effect;
  VstInstance& instance;
  Plugin& plugin;
  int32_t index;
  intptr_t value;
  void* ptr;
  float opt;
};

using Handler = intptr_t (*)(const Request&);

char* textAt(const Request& request) { return static_cast<char*>(request.ptr); }

int32_t programCount(const Plugin& plugin) { return static_cast<int32_t>(plugin.programList().size()); }

bool wantsMidiInput(const Plugin& plugin) { return plugin.identity().isSynth || plugin.identity().receivesMidi; }

intptr_t closeEffect(const Request& request) {
  delete &request.instance;
  std::free(request.effect);
  return 0;
}

intptr_t setProgram(const Request& request) {
  request.plugin.setProgram(static_cast<int32_t>(request.value));
  return 0;
}

intptr_t getProgram(const Request& request) { return request.plugin.currentProgramIndex(); }

intptr_t getProgramName(const Request& request) {
  if (request.ptr == nullptr) return 0;
  const Plugin& plugin = request.plugin;
  const int32_t current = plugin.currentProgramIndex();
  const char* programName = "";
  if (plugin.programList().empty()) {
    programName = kDefaultProgramName;
  } else if (current >= 0 && current < programCount(plugin)) {
    programName = plugin.programList()[static_cast<size_t>(current)].name.c_str();
  }
  copyText(textAt(request), programName, kProgramNameLimit);
  return 0;
}

// Copies one text field of the parameter's descriptor.
intptr_t copyParameterField(const Request& request, std::string Parameter::*field) {
  if (!request.plugin.parameters.contains(request.index) || request.ptr == nullptr) return 0;
  copyText(textAt(request), (request.plugin.parameters.descriptor(request.index).*field).c_str(), kParameterTextLimit);
  return 0;
}

intptr_t getParameterLabel(const Request& request) { return copyParameterField(request, &Parameter::label); }

intptr_t getParameterDisplay(const Request& request) {
  if (!request.plugin.parameters.contains(request.index)) return 0;
  char text[kTextBufferSize];
  request.plugin.displayText(request.index, text);
  if (request.ptr != nullptr) copyText(textAt(request), text, kParameterTextLimit);
  return 0;
}

intptr_t getParameterName(const Request& request) { return copyParameterField(request, &Parameter::name); }

intptr_t setSampleRate(const Request& request) {
  request.plugin.setSampleRate(static_cast<double>(request.opt));
  return 0;
}

// The block size plays no part in preparing: what was prepared stays.
intptr_t setBlockSize(const Request& request) {
  request.plugin.setMaxBlockSize(static_cast<int32_t>(request.value));
  return 0;
}

intptr_t mainsChanged(const Request& request) {
  if (request.value != 0) request.plugin.resume();
  return 0;
}

intptr_t getChunk(const Request& request) {
  if (request.ptr == nullptr) return 0;
  const ChunkView chunk = request.plugin.getChunk();
  *static_cast<void**>(request.ptr) = const_cast<uint8_t*>(chunk.data);
  return static_cast<intptr_t>(chunk.size);
}

intptr_t setChunk(const Request& request) {
  if (request.ptr == nullptr || request.value < 0) return 0;
  return request.plugin.setChunk(request.ptr, static_cast<size_t>(request.value)) ? 1 : 0;
}

intptr_t processEvents(const Request& request) {
  request.instance.queueEvents(static_cast<const VstEvents*>(request.ptr));
  return 1;
}

intptr_t canBeAutomated(const Request& request) {
  if (!request.plugin.parameters.contains(request.index)) return 0;
  return request.plugin.parameters.descriptor(request.index).automatable ? 1 : 0;
}

intptr_t string2Parameter(const Request& request) {
  if (request.ptr == nullptr) return 0;
  return request.plugin.setFromText(request.index, textAt(request)) ? 1 : 0;
}

intptr_t getProgramNameIndexed(const Request& request) {
  const Plugin& plugin = request.plugin;
  if (request.index < 0) return 0;
  const char* programName = kDefaultProgramName;
  if (plugin.programList().empty()) {
    if (request.index != 0) return 0;
  } else {
    if (request.index >= programCount(plugin)) return 0;
    programName = plugin.programList()[static_cast<size_t>(request.index)].name.c_str();
  }
  if (request.ptr != nullptr) copyText(textAt(request), programName, kProgramNameLimit);
  return 1;
}

intptr_t describePin(const Request& request, const char* prefix, int32_t count) {
  if (request.index < 0 || request.ptr == nullptr || request.index >= count) return 0;
  auto& pin = *static_cast<VstPinProperties*>(request.ptr);
  std::memset(&pin, 0, sizeof pin);
  char text[kTextBufferSize];
  std::snprintf(text, sizeof text, "%s %d", prefix, request.index + 1);
  copyText(pin.label, text, sizeof pin.label - 1);
  std::snprintf(text, sizeof text, "%s%d", prefix, request.index + 1);
  copyText(pin.shortLabel, text, sizeof pin.shortLabel - 1);
  const bool stereoPair = request.index % 2 == 0 && request.index + 1 < count;
  pin.flags = stereoPair ? (kVstPinIsActive | kVstPinIsStereo) : kVstPinIsActive;
  return 1;
}

intptr_t getInputProperties(const Request& request) {
  return describePin(request, "In", request.plugin.identity().numInputs);
}

intptr_t getOutputProperties(const Request& request) {
  return describePin(request, "Out", request.plugin.identity().numOutputs);
}

intptr_t getPlugCategory(const Request& request) {
  return request.plugin.identity().isSynth ? kPlugCategSynth : kPlugCategEffect;
}

intptr_t copyIdentityText(const Request& request, const char* text, size_t limit) {
  if (request.ptr != nullptr) copyText(textAt(request), text, limit);
  return 1;
}

intptr_t getEffectName(const Request& request) {
  return copyIdentityText(request, request.plugin.identity().name, kEffectNameLimit);
}

intptr_t getVendorString(const Request& request) {
  return copyIdentityText(request, request.plugin.identity().vendor, kVendorTextLimit);
}

intptr_t getProductString(const Request& request) {
  return copyIdentityText(request, request.plugin.identity().name, kVendorTextLimit);
}

intptr_t getVendorVersion(const Request& request) { return request.plugin.identity().version; }

intptr_t canDo(const Request& request) {
  return capabilityAnswer(request.plugin, static_cast<const char*>(request.ptr));
}

intptr_t getTailSize(const Request& request) { return request.plugin.identity().tailSize; }

intptr_t getParameterProperties(const Request& request) {
  if (!request.plugin.parameters.contains(request.index) || request.ptr == nullptr) return 0;
  const Parameter& parameter = request.plugin.parameters.descriptor(request.index);
  auto& properties = *static_cast<VstParameterProperties*>(request.ptr);
  std::memset(&properties, 0, sizeof properties);
  copyText(properties.label, parameter.name.c_str(), kParameterPropertiesLabelLimit);
  copyText(properties.shortLabel, parameter.name.c_str(), kParameterPropertiesShortLabelLimit);
  // Integer and Choice parameters report no integer range: hosts that read one (Ardour and Carla
  // do) take it as the range of the value they pass to setParameter, which is always 0..1, and
  // could then set only the top of the range. Their texts name each whole value.
  if (parameter.kind == ParameterKind::Toggle) properties.flags |= kVstParameterIsSwitch;
  return 1;
}

intptr_t getVstVersion(const Request&) { return kVstVersion; }

intptr_t setProcessPrecision(const Request& request) { return request.value == kVstProcessPrecision32 ? 1 : 0; }

intptr_t getNumMidiInputChannels(const Request& request) {
  return wantsMidiInput(request.plugin) ? kMidiChannelCount : 0;
}

intptr_t getNumMidiOutputChannels(const Request& request) {
  return request.plugin.identity().sendsMidi ? kMidiChannelCount : 0;
}

constexpr int32_t kLastOpcode = effGetNumMidiOutputChannels;

// Opcodes without an entry answer 0 and change nothing (among them effOpen, the editor
// requests, bypass and the offline requests).
constexpr std::array<Handler, kLastOpcode + 1> makeHandlerTable() {
  std::array<Handler, kLastOpcode + 1> table{};
  table[effClose] = closeEffect;
  table[effSetProgram] = setProgram;
  table[effGetProgram] = getProgram;
  table[effGetProgramName] = getProgramName;
  table[effGetParamLabel] = getParameterLabel;
  table[effGetParamDisplay] = getParameterDisplay;
  table[effGetParamName] = getParameterName;
  table[effSetSampleRate] = setSampleRate;
  table[effSetBlockSize] = setBlockSize;
  table[effMainsChanged] = mainsChanged;
  table[effGetChunk] = getChunk;
  table[effSetChunk] = setChunk;
  table[effProcessEvents] = processEvents;
  table[effCanBeAutomated] = canBeAutomated;
  table[effString2Parameter] = string2Parameter;
  table[effGetProgramNameIndexed] = getProgramNameIndexed;
  table[effGetInputProperties] = getInputProperties;
  table[effGetOutputProperties] = getOutputProperties;
  table[effGetPlugCategory] = getPlugCategory;
  table[effGetEffectName] = getEffectName;
  table[effGetVendorString] = getVendorString;
  table[effGetProductString] = getProductString;
  table[effGetVendorVersion] = getVendorVersion;
  table[effCanDo] = canDo;
  table[effGetTailSize] = getTailSize;
  table[effGetParameterProperties] = getParameterProperties;
  table[effGetVstVersion] = getVstVersion;
  table[effSetProcessPrecision] = setProcessPrecision;
  table[effGetNumMidiInputChannels] = getNumMidiInputChannels;
  table[effGetNumMidiOutputChannels] = getNumMidiOutputChannels;
  return table;
}

constexpr std::array<Handler, kLastOpcode + 1> kHandlers = makeHandlerTable();

}  // namespace

void copyText(char* destination, const char* source, size_t limit) {
  const std::string text = printableText(source);
  const size_t length = characterCut(text, limit);
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

intptr_t capabilityAnswer(const Plugin& plugin, const char* capability) {
  if (capability == nullptr) return 0;
  const auto is = [capability](const char* text) { return std::strcmp(capability, text) == 0; };
  if (is("receiveVstEvents") || is("receiveVstMidiEvent")) return wantsMidiInput(plugin) ? 1 : -1;
  if (is("sendVstEvents") || is("sendVstMidiEvent")) return plugin.identity().sendsMidi ? 1 : -1;
  if (is("receiveVstTimeInfo")) return 1;
  if (is("bypass") || is("offline")) return -1;
  return 0;
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  VstInstance* instance = instanceOf(effect);
  if (instance == nullptr) return 0;
  if (opcode < 1 || opcode > kLastOpcode || kHandlers[static_cast<size_t>(opcode)] == nullptr) {
    return 0;
  }
  const Request request{effect, *instance, instance->plugin, index, value, ptr, opt};
  // Failures at the boundary are answers: nothing may unwind into the host.
  try {
    return kHandlers[static_cast<size_t>(opcode)](request);
  } catch (...) {
    return 0;
  }
}

}  // namespace drel::vst2
