#include "tools/vst3host/Vst2Bridge.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/vst3host/Vst3Host.h"
#include "vst2/Vst2.h"
#include "vst3/Vst3.h"

namespace fz::vst3host {
namespace {

constexpr size_t kNameLimit = 63;

// One VST 3 plug-in behind one effect record.
struct Bridge {
  std::unique_ptr<LoadedPlugin> plugin;
  drel::vst2::AEffect effect{};
  drel::vst2::HostCallback host = nullptr;
  std::vector<drel::vst3::ParamID> ids;  // the record's parameter indices, in the controller's order
  std::vector<uint8_t> chunk;            // the last state handed out, valid until the next request
  int32_t program = 0;
};

// The plug-in the next bridge entry call opens; the entry takes no argument of its own.
thread_local const std::string* pendingPath = nullptr;
thread_local std::string* pendingError = nullptr;

Bridge* bridgeOf(drel::vst2::AEffect* effect) {
  return effect == nullptr ? nullptr : static_cast<Bridge*>(effect->object);
}

void copyName(void* destination, const std::string& text) {
  if (destination == nullptr) return;
  const size_t length = std::min(text.size(), kNameLimit);
  std::memcpy(destination, text.data(), length);
  static_cast<char*>(destination)[length] = '\0';
}

drel::vst3::ParamID idAt(const Bridge& bridge, int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(bridge.ids.size()) ? bridge.ids[size_t(index)] : UINT32_MAX;
}

// The VST 2 host's time record, as the VST 3 host's transport for the coming block.
void readHostTime(Bridge& bridge) {
  Transport& transport = bridge.plugin->transport;
  transport.advance = false;
  const intptr_t answer = bridge.host == nullptr ? 0
                                                 : bridge.host(&bridge.effect, drel::vst2::audioMasterGetTime, 0,
                                                               drel::vst2::kTimeInfoRequestMask, nullptr, 0.0f);
  transport.provideTimeInfo = answer != 0;
  if (answer == 0) return;
  const auto& time = *reinterpret_cast<const drel::vst2::VstTimeInfo*>(answer);
  transport.playing = (time.flags & drel::vst2::kVstTransportPlaying) != 0;
  transport.recording = (time.flags & drel::vst2::kVstTransportRecording) != 0;
  transport.tempoValid = (time.flags & drel::vst2::kVstTempoValid) != 0;
  transport.ppqValid = (time.flags & drel::vst2::kVstPpqPosValid) != 0;
  transport.tempo = time.tempo;
  transport.ppqPos = time.ppqPos;
  transport.samplePos = time.samplePos;
  if (time.flags & drel::vst2::kVstTimeSigValid) {
    transport.timeSigNumerator = time.timeSigNumerator;
    transport.timeSigDenominator = time.timeSigDenominator;
  }
}

void sendEvents(Bridge& bridge, const drel::vst2::VstEvents* events) {
  if (events == nullptr) return;
  std::vector<MidiMessage> messages;
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const drel::vst2::VstEvent* event = events->events[i];
    if (event == nullptr || event->type != drel::vst2::kVstMidiType) continue;
    const auto& midi = *reinterpret_cast<const drel::vst2::VstMidiEvent*>(event);
    messages.push_back(
        {midi.deltaFrames, uint8_t(midi.midiData[0]), uint8_t(midi.midiData[1]), uint8_t(midi.midiData[2])});
  }
  bridge.plugin->sendMidi(messages);
}

intptr_t dispatch(drel::vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  Bridge* bridge = bridgeOf(effect);
  if (bridge == nullptr) return 0;
  LoadedPlugin& plugin = *bridge->plugin;
  switch (opcode) {
    case drel::vst2::effClose: delete bridge; return 0;
    case drel::vst2::effSetSampleRate: plugin.setSampleRate(opt); return 0;
    case drel::vst2::effSetBlockSize: plugin.setBlockSize(static_cast<int32_t>(value)); return 0;
    case drel::vst2::effMainsChanged:
      if (value != 0) {
        plugin.resume();
      } else {
        plugin.suspend();
      }
      return 0;
    case drel::vst2::effGetParamName:
      if (index < 0 || index >= plugin.numParams()) return 0;
      copyName(ptr, plugin.parameters()[size_t(index)].title);
      return 0;
    case drel::vst2::effGetParamLabel:
      if (index < 0 || index >= plugin.numParams()) return 0;
      copyName(ptr, plugin.parameters()[size_t(index)].units);
      return 0;
    case drel::vst2::effGetParamDisplay: copyName(ptr, plugin.parameterDisplay(idAt(*bridge, index))); return 0;
    case drel::vst2::effCanBeAutomated:
      return index >= 0 && index < plugin.numParams() &&
             (plugin.parameters()[size_t(index)].flags & drel::vst3::kCanAutomate) != 0;
    case drel::vst2::effString2Parameter: {
      double normalized = 0.0;
      if (ptr == nullptr || !plugin.valueOfText(idAt(*bridge, index), static_cast<const char*>(ptr), normalized)) {
        return 0;
      }
      plugin.setParameter(idAt(*bridge, index), static_cast<float>(normalized));
      return 1;
    }
    case drel::vst2::effSetProgram:
      bridge->program = static_cast<int32_t>(value);
      plugin.setProgram(bridge->program);
      return 0;
    case drel::vst2::effGetProgram: return bridge->program;
    case drel::vst2::effGetProgramName: copyName(ptr, plugin.programName(bridge->program)); return 0;
    case drel::vst2::effGetProgramNameIndexed:
      if (index < 0 || index >= plugin.numPrograms()) return 0;
      copyName(ptr, plugin.programName(index));
      return 1;
    case drel::vst2::effGetChunk:
      if (ptr == nullptr) return 0;
      bridge->chunk = plugin.getChunk();
      *static_cast<void**>(ptr) = bridge->chunk.data();
      return static_cast<intptr_t>(bridge->chunk.size());
    case drel::vst2::effSetChunk: {
      if (ptr == nullptr || value < 0) return 0;
      const auto* bytes = static_cast<const uint8_t*>(ptr);
      return plugin.setChunk(std::vector<uint8_t>(bytes, bytes + value)) ? 1 : 0;
    }
    case drel::vst2::effProcessEvents: sendEvents(*bridge, static_cast<const drel::vst2::VstEvents*>(ptr)); return 1;
    case drel::vst2::effGetEffectName:
    case drel::vst2::effGetProductString: copyName(ptr, plugin.className()); return 1;
    case drel::vst2::effGetVendorString: copyName(ptr, plugin.vendor()); return 1;
    case drel::vst2::effGetPlugCategory: return drel::vst2::kPlugCategEffect;
    case drel::vst2::effCanDo:
      return ptr != nullptr && (std::strcmp(static_cast<const char*>(ptr), "receiveVstEvents") == 0 ||
                                std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ||
                                std::strcmp(static_cast<const char*>(ptr), "receiveVstTimeInfo") == 0)
                 ? 1
                 : 0;
    case drel::vst2::effGetVstVersion: return 2400;
    case drel::vst2::effGetTailSize: return static_cast<intptr_t>(plugin.processor()->getTailSamples());
    default: return 0;
  }
}

void setParameterEntry(drel::vst2::AEffect* effect, int32_t index, float value) {
  if (Bridge* bridge = bridgeOf(effect)) bridge->plugin->setParameter(idAt(*bridge, index), value);
}

float getParameterEntry(drel::vst2::AEffect* effect, int32_t index) {
  Bridge* bridge = bridgeOf(effect);
  return bridge == nullptr ? 0.0f : bridge->plugin->getParameter(idAt(*bridge, index));
}

void processEntry(drel::vst2::AEffect* effect, float** inputs, float** outputs, int32_t frames) {
  Bridge* bridge = bridgeOf(effect);
  if (bridge == nullptr || frames < 1) return;
  readHostTime(*bridge);
  bridge->plugin->process(inputs, outputs, frames);
}

drel::vst2::AEffect* bridgeEntry(drel::vst2::HostCallback host) {
  if (pendingPath == nullptr) return nullptr;
  auto bridge = std::make_unique<Bridge>();
  bridge->plugin = LoadedPlugin::load(*pendingPath, pendingError);
  if (!bridge->plugin) return nullptr;
  bridge->host = host;
  for (const ParameterDescription& parameter : bridge->plugin->parameters()) {
    if ((parameter.flags & drel::vst3::kIsProgramChange) == 0) bridge->ids.push_back(parameter.id);
  }
  // The VST 2 host starts the plug-in with effOpen, the rate and the block size; the VST 3 host
  // sets its buses up here, once, and is resumed by effMainsChanged.
  bridge->plugin->start(44100.0, 4096);
  bridge->plugin->suspend();
  drel::vst2::AEffect& effect = bridge->effect;
  effect.magic = drel::vst2::kEffectMagic;
  effect.dispatcher = dispatch;
  effect.setParameter = setParameterEntry;
  effect.getParameter = getParameterEntry;
  effect.numPrograms = std::max(bridge->plugin->numPrograms(), 1);
  effect.numParams = static_cast<int32_t>(bridge->ids.size());
  effect.numInputs = 2;
  effect.numOutputs = 2;
  effect.flags = drel::vst2::effFlagsCanReplacing | drel::vst2::effFlagsProgramChunks;
  effect.ioRatio = 1.0f;
  effect.object = bridge.get();
  effect.version = 1000;
  // A class ID made from a VST 2 unique ID by the migration rule ("VST", the ID, the name) gives
  // that ID back, so a tool knows the plug-in as its VST 2 edition.
  const uint8_t* cid = bridge->plugin->classId();
  if (cid[0] == 'V' && cid[1] == 'S' && cid[2] == 'T') {
    effect.uniqueID =
        static_cast<int32_t>(uint32_t(cid[3]) << 24 | uint32_t(cid[4]) << 16 | uint32_t(cid[5]) << 8 | cid[6]);
  }
  effect.processReplacing = processEntry;
  return &bridge.release()->effect;
}

}  // namespace

bool isVst3Plugin(const std::string& path) {
  // A folder is a VST 3 bundle by its name or its Contents folder (an LV2 bundle is a folder too).
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const bool named = name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0;
    struct stat contents {};
    return named || (stat((name + "/Contents").c_str(), &contents) == 0 && S_ISDIR(contents.st_mode));
  }
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  const bool factory = dlsym(library, "GetPluginFactory") != nullptr && dlsym(library, "VSTPluginMain") == nullptr;
  dlclose(library);
  return factory;
}

std::unique_ptr<vsthost::LoadedPlugin> loadThroughBridge(const std::string& path, std::string* error) {
  pendingPath = &path;
  pendingError = error;
  auto plugin = vsthost::LoadedPlugin::fromEntry(bridgeEntry, path, error);
  pendingPath = nullptr;
  pendingError = nullptr;
  return plugin;
}

}  // namespace fz::vst3host
