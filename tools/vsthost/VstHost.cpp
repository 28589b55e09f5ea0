#include "tools/vsthost/VstHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace vst = drel::vst2;

namespace fz::vsthost {

namespace {

// While a plug-in's entry runs, its effect record is not known yet (or not yet tagged with its
// host object), so callbacks made from the entry find their host here.
thread_local LoadedPlugin* loadingPlugin = nullptr;

// Room for any text a plug-in writes; the host limits are far smaller, but plug-ins differ in how
// well they keep to them.
constexpr size_t kTextBufferSize = 512;

std::string textAnswer(LoadedPlugin& plugin, int32_t opcode, int32_t index = 0) {
  char buffer[kTextBufferSize] = {};
  plugin.dispatch(opcode, index, 0, buffer);
  return std::string(buffer, strnlen(buffer, sizeof(buffer) - 1));
}

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

double barStart(double ppqPos, int32_t numerator, int32_t denominator) {
  if (numerator <= 0 || denominator <= 0) return 0.0;
  const double barLength = numerator * 4.0 / denominator;
  return std::floor(ppqPos / barLength) * barLength;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string& path, std::string* error,
                                                 const LoadOptions& options) {
  // A name without a slash means a file in the current folder, not a library to search for.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    setError(error, reason ? reason : "dlopen failed");
    return nullptr;
  }
  // Older plug-ins export the same entry under the name "main" only.
  void* symbol = dlsym(library, "VSTPluginMain");
  if (!symbol) symbol = dlsym(library, "main");
  auto entry = reinterpret_cast<EntryProc>(symbol);
  if (!entry) {
    setError(error, path + ": no VSTPluginMain entry");
    dlclose(library);
    return nullptr;
  }
  std::unique_ptr<LoadedPlugin> plugin = fromEntry(entry, path, error, options);
  if (plugin) {
    plugin->library = library;
  } else {
    dlclose(library);
  }
  return plugin;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::fromEntry(EntryProc entry, const std::string& path, std::string* error,
                                                      const LoadOptions& options) {
  std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
  plugin->versionAnswer = options.versionAnswer;
  loadingPlugin = plugin.get();
  vst::AEffect* effect = entry(options.passCallback ? &LoadedPlugin::hostCallback : nullptr);
  loadingPlugin = nullptr;

  if (!effect) {
    setError(error, path + ": the entry returned no effect");
    return nullptr;
  }
  if (effect->magic != vst::kEffectMagic) {
    setError(error, path + ": the effect record has a wrong magic number");
    return nullptr;
  }
  effect->user = plugin.get();
  plugin->effectRecord = effect;
  return plugin;
}

LoadedPlugin::~LoadedPlugin() {
  if (effectRecord) dispatch(vst::effClose);
  effectRecord = nullptr;
  if (library) dlclose(library);
}

intptr_t LoadedPlugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  if (!effectRecord || !effectRecord->dispatcher) return 0;
  return effectRecord->dispatcher(effectRecord, opcode, index, value, ptr, opt);
}

void LoadedPlugin::start(double sampleRate, int32_t blockSize) {
  dispatch(vst::effOpen);
  setSampleRate(sampleRate);
  setBlockSize(blockSize);
  resume();
}

void LoadedPlugin::setSampleRate(double sampleRate) {
  transport.sampleRate = sampleRate;
  dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
}

void LoadedPlugin::setBlockSize(int32_t blockSize) { dispatch(vst::effSetBlockSize, 0, blockSize); }

void LoadedPlugin::resume() { dispatch(vst::effMainsChanged, 0, 1); }

void LoadedPlugin::suspend() { dispatch(vst::effMainsChanged, 0, 0); }

std::string LoadedPlugin::effectName() { return textAnswer(*this, vst::effGetEffectName); }

std::string LoadedPlugin::vendorString() { return textAnswer(*this, vst::effGetVendorString); }

std::string LoadedPlugin::productString() { return textAnswer(*this, vst::effGetProductString); }

int32_t LoadedPlugin::vendorVersion() { return static_cast<int32_t>(dispatch(vst::effGetVendorVersion)); }

int32_t LoadedPlugin::uniqueId() const { return effectRecord ? effectRecord->uniqueID : 0; }
int32_t LoadedPlugin::version() const { return effectRecord ? effectRecord->version : 0; }
int32_t LoadedPlugin::numParams() const { return effectRecord ? effectRecord->numParams : 0; }
int32_t LoadedPlugin::numPrograms() const { return effectRecord ? effectRecord->numPrograms : 0; }
int32_t LoadedPlugin::numInputs() const { return effectRecord ? effectRecord->numInputs : 0; }
int32_t LoadedPlugin::numOutputs() const { return effectRecord ? effectRecord->numOutputs : 0; }
int32_t LoadedPlugin::flags() const { return effectRecord ? effectRecord->flags : 0; }

std::string LoadedPlugin::parameterName(int32_t index) { return textAnswer(*this, vst::effGetParamName, index); }

std::string LoadedPlugin::parameterLabel(int32_t index) { return textAnswer(*this, vst::effGetParamLabel, index); }

std::string LoadedPlugin::parameterDisplay(int32_t index) { return textAnswer(*this, vst::effGetParamDisplay, index); }

float LoadedPlugin::getParameter(int32_t index) {
  if (!effectRecord || !effectRecord->getParameter) return 0.0f;
  return effectRecord->getParameter(effectRecord, index);
}

void LoadedPlugin::setParameter(int32_t index, float value) {
  if (effectRecord && effectRecord->setParameter) effectRecord->setParameter(effectRecord, index, value);
}

bool LoadedPlugin::setParameterFromText(int32_t index, const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return dispatch(vst::effString2Parameter, index, 0, copy.data()) != 0;
}

void LoadedPlugin::setProgramName(const std::string& name) {
  // Hosts offer 24 characters plus the terminator; the buffer is larger for plug-ins that read on.
  char buffer[kTextBufferSize] = {};
  name.copy(buffer, std::min<size_t>(name.size(), 24));
  dispatch(vst::effSetProgramName, 0, 0, buffer);
}

void LoadedPlugin::setProgram(int32_t index) { dispatch(vst::effSetProgram, 0, index); }

int32_t LoadedPlugin::getProgram() { return static_cast<int32_t>(dispatch(vst::effGetProgram)); }

std::string LoadedPlugin::programName() { return textAnswer(*this, vst::effGetProgramName); }

std::string LoadedPlugin::programNameIndexed(int32_t index) {
  return textAnswer(*this, vst::effGetProgramNameIndexed, index);
}

std::vector<uint8_t> LoadedPlugin::getChunk(bool preset) {
  void* data = nullptr;
  const intptr_t size = dispatch(vst::effGetChunk, preset ? 1 : 0, 0, &data);
  if (size <= 0 || !data) return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

bool LoadedPlugin::setChunk(const std::vector<uint8_t>& bytes, bool preset) {
  // The plug-in gets its own copy: it may keep the pointer until the call returns, no longer.
  std::vector<uint8_t> copy = bytes;
  return dispatch(vst::effSetChunk, preset ? 1 : 0, static_cast<intptr_t>(copy.size()),
                  copy.empty() ? nullptr : copy.data()) != 0;
}

void LoadedPlugin::sendMidi(const std::vector<MidiMessage>& messages) {
  midiEvents.assign(messages.size(), vst::VstMidiEvent{});
  for (size_t i = 0; i < messages.size(); ++i) {
    vst::VstMidiEvent& event = midiEvents[i];
    event.type = vst::kVstMidiType;
    event.byteSize = static_cast<int32_t>(sizeof(vst::VstMidiEvent));
    event.deltaFrames = messages[i].deltaFrames;
    event.midiData[0] = static_cast<char>(messages[i].status);
    event.midiData[1] = static_cast<char>(messages[i].data1);
    event.midiData[2] = static_cast<char>(messages[i].data2);
  }

  // The list is declared with room for two pointers; hosts allocate it with room for all.
  const size_t listBytes =
      offsetof(vst::VstEvents, events) + std::max<size_t>(messages.size(), 2) * sizeof(vst::VstEvent*);
  eventListStorage.assign((listBytes + sizeof(intptr_t) - 1) / sizeof(intptr_t), 0);
  auto* list = reinterpret_cast<vst::VstEvents*>(eventListStorage.data());
  list->numEvents = static_cast<int32_t>(messages.size());
  auto** slots = reinterpret_cast<vst::VstEvent**>(reinterpret_cast<char*>(list) + offsetof(vst::VstEvents, events));
  for (size_t i = 0; i < midiEvents.size(); ++i) slots[i] = reinterpret_cast<vst::VstEvent*>(&midiEvents[i]);
  dispatch(vst::effProcessEvents, 0, 0, list);
}

void LoadedPlugin::process(float** inputs, float** outputs, int32_t frames) {
  if (effectRecord && effectRecord->processReplacing)
    effectRecord->processReplacing(effectRecord, inputs, outputs, frames);
  advanceTransport(frames);
}

void LoadedPlugin::processStereoBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                      int32_t frames) {
  if (frames < 1) return;
  // Two copies of the inputs, then one scratch buffer per pin beyond the first two.
  const size_t inputCount = static_cast<size_t>(std::max(numInputs(), 2));
  const size_t outputCount = static_cast<size_t>(std::max(numOutputs(), 2));
  const size_t length = static_cast<size_t>(frames);
  pinScratch.resize(inputCount + outputCount - 2);
  for (std::vector<float>& buffer : pinScratch) buffer.assign(length, 0.0f);
  std::copy_n(inLeft, length, pinScratch[0].begin());
  std::copy_n(inRight, length, pinScratch[1].begin());

  std::vector<float*> inputs(inputCount);
  std::vector<float*> outputs(outputCount);
  for (size_t c = 0; c < inputCount; ++c) inputs[c] = pinScratch[c].data();
  outputs[0] = outLeft;
  outputs[1] = outRight;
  for (size_t c = 2; c < outputCount; ++c) outputs[c] = pinScratch[inputCount + c - 2].data();
  process(inputs.data(), outputs.data(), frames);
}

void LoadedPlugin::processStereo(const std::vector<float>& inLeft, const std::vector<float>& inRight,
                                 std::vector<float>& outLeft, std::vector<float>& outRight, int32_t blockSize) {
  const size_t total = std::min(inLeft.size(), inRight.size());
  outLeft.assign(total, 0.0f);
  outRight.assign(total, 0.0f);
  if (blockSize < 1) return;
  for (size_t position = 0; position < total; position += static_cast<size_t>(blockSize)) {
    const auto frames = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(blockSize), total - position));
    processStereoBlock(inLeft.data() + position, inRight.data() + position, outLeft.data() + position,
                       outRight.data() + position, frames);
  }
}

intptr_t LoadedPlugin::hostCallback(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt) {
  LoadedPlugin* self = effect && effect->user ? static_cast<LoadedPlugin*>(effect->user) : loadingPlugin;
  if (!self) return 0;
  return self->answer(opcode, index, value, ptr, opt);
}

intptr_t LoadedPlugin::answer(int32_t opcode, int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/, float /*opt*/) {
  ++hostCallCounts[opcode];
  switch (opcode) {
    case vst::audioMasterVersion: return versionAnswer;
    case vst::audioMasterGetTime: {
      if (!transport.provideTimeInfo) return 0;
      timeInfo = vst::VstTimeInfo{};
      timeInfo.samplePos = transport.samplePos;
      timeInfo.sampleRate = transport.sampleRate;
      timeInfo.ppqPos = transport.ppqPos;
      timeInfo.tempo = transport.tempo;
      timeInfo.barStartPos = barStart(transport.ppqPos, transport.timeSigNumerator, transport.timeSigDenominator);
      timeInfo.timeSigNumerator = transport.timeSigNumerator;
      timeInfo.timeSigDenominator = transport.timeSigDenominator;
      int32_t flags = vst::kVstTimeSigValid;
      if (transport.playing) flags |= vst::kVstTransportPlaying;
      if (transport.recording) flags |= vst::kVstTransportRecording;
      if (transport.tempoValid) flags |= vst::kVstTempoValid;
      if (transport.ppqValid) flags |= vst::kVstPpqPosValid | vst::kVstBarsValid;
      timeInfo.flags = flags;
      return reinterpret_cast<intptr_t>(&timeInfo);
    }
    default: return 0;
  }
}

void LoadedPlugin::advanceTransport(int32_t frames) {
  if (!transport.advance || !transport.playing || frames < 1) return;
  transport.samplePos += frames;
  if (transport.sampleRate > 0.0) transport.ppqPos += frames / transport.sampleRate * transport.tempo / 60.0;
}

}  // namespace fz::vsthost
