#include "tools/vst3host/Vst3Host.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "tools/vsthost/FrizzetWorkerWait.h"
#include "vst3/Utf16.h"

namespace fz::vst3host {
namespace {

using FactoryProc = drel::vst3::IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();

#if defined(__aarch64__)
constexpr const char* kArchitectureFolder = "aarch64-linux";
#elif defined(__arm__)
constexpr const char* kArchitectureFolder = "armv7l-linux";
#else
constexpr const char* kArchitectureFolder = "x86_64-linux";
#endif

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

template <typename Interface>
Interface* queryOf(drel::vst3::FUnknown* object, const drel::vst3::Uid& iid) {
  void* found = nullptr;
  if (object == nullptr ||
      object->queryInterface(reinterpret_cast<const char*>(iid.bytes), &found) != drel::vst3::kResultOk) {
    return nullptr;
  }
  return static_cast<Interface*>(found);
}

std::string text16(const drel::vst3::TChar* text) { return drel::vst3::utf8FromUtf16(text, 128); }

}  // namespace

std::string libraryOfBundle(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return path;
  std::string bundle = path;
  while (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();
  const size_t slash = bundle.find_last_of('/');
  std::string stem = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".vst3") == 0) stem.resize(stem.size() - 5);
  return bundle + "/Contents/" + kArchitectureFolder + "/" + stem + ".so";
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string& path, std::string* error) {
  std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
  if (!plugin->open(libraryOfBundle(path), error)) return nullptr;
  return plugin;
}

bool LoadedPlugin::open(const std::string& file, std::string* error) {
  const std::string openedFile = file.find('/') == std::string::npos ? "./" + file : file;
  library = dlopen(openedFile.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    setError(error, reason ? reason : "dlopen failed");
    return false;
  }
  auto moduleEntry = reinterpret_cast<ModuleEntryProc>(dlsym(library, "ModuleEntry"));
  auto getFactory = reinterpret_cast<FactoryProc>(dlsym(library, "GetPluginFactory"));
  if (!moduleEntry || !getFactory) {
    setError(error, file + ": no ModuleEntry or GetPluginFactory");
    return false;
  }
  if (!moduleEntry(library)) {
    setError(error, file + ": ModuleEntry refused");
    return false;
  }
  factory = getFactory();
  if (!factory) {
    setError(error, file + ": no factory");
    return false;
  }
  drel::vst3::PFactoryInfo factoryInfo{};
  if (factory->getFactoryInfo(&factoryInfo) == drel::vst3::kResultOk) {
    vendorName.assign(factoryInfo.vendor, strnlen(factoryInfo.vendor, sizeof factoryInfo.vendor));
  }
  auto* factory2 = queryOf<drel::vst3::IPluginFactory2>(factory, drel::vst3::kIPluginFactory2Iid);
  const int32_t classes = factory->countClasses();
  for (int32_t c = 0; c < classes && !componentPart; ++c) {
    drel::vst3::PClassInfo info{};
    if (factory->getClassInfo(c, &info) != drel::vst3::kResultOk) continue;
    if (std::strncmp(info.category, drel::vst3::kAudioEffectClass, sizeof info.category) != 0) continue;
    std::memcpy(cid, info.cid, sizeof cid);
    name.assign(info.name, strnlen(info.name, sizeof info.name));
    drel::vst3::PClassInfo2 info2{};
    if (factory2 && factory2->getClassInfo2(c, &info2) == drel::vst3::kResultOk) {
      categories.assign(info2.subCategories, strnlen(info2.subCategories, sizeof info2.subCategories));
    }
    void* made = nullptr;
    if (factory->createInstance(reinterpret_cast<const char*>(cid),
                                reinterpret_cast<const char*>(drel::vst3::kIComponentIid.bytes),
                                &made) != drel::vst3::kResultOk ||
        !made) {
      setError(error, file + ": the factory made no component");
      return false;
    }
    componentPart = static_cast<drel::vst3::IComponent*>(made);
  }
  if (factory2) factory2->release();
  if (!componentPart) {
    setError(error, file + ": no audio effect class");
    return false;
  }
  if (componentPart->initialize(nullptr) != drel::vst3::kResultOk) {
    setError(error, file + ": the component refused to initialize");
    return false;
  }
  processorPart = queryOf<drel::vst3::IAudioProcessor>(componentPart, drel::vst3::kIAudioProcessorIid);
  controllerPart = queryOf<drel::vst3::IEditController>(componentPart, drel::vst3::kIEditControllerIid);
  unitPart = queryOf<drel::vst3::IUnitInfo>(componentPart, drel::vst3::kIUnitInfoIid);
  if (!processorPart) {
    setError(error, file + ": the component is no audio processor");
    return false;
  }
  if (!controllerPart) {
    setError(error, file + ": the edit controller is a separate component, which this host does not load");
    return false;
  }
  controllerPart->setComponentHandler(&handler);
  const int32_t count = controllerPart->getParameterCount();
  for (int32_t i = 0; i < count; ++i) {
    drel::vst3::ParameterInfo info{};
    if (controllerPart->getParameterInfo(i, info) != drel::vst3::kResultOk) continue;
    parameterList.push_back({info.id, text16(info.title), text16(info.shortTitle), text16(info.units), info.stepCount,
                             info.defaultNormalizedValue, info.flags});
  }
  return true;
}

LoadedPlugin::~LoadedPlugin() {
  if (processorPart && active) processorPart->setProcessing(0);
  if (componentPart && active) componentPart->setActive(0);
  if (controllerPart) controllerPart->setComponentHandler(nullptr);
  if (unitPart) unitPart->release();
  if (controllerPart) controllerPart->release();
  if (processorPart) processorPart->release();
  if (componentPart) {
    componentPart->terminate();
    componentPart->release();
  }
  if (library) {
    if (auto moduleExit = reinterpret_cast<ModuleExitProc>(dlsym(library, "ModuleExit"))) moduleExit();
    dlclose(library);
  }
}

void LoadedPlugin::setup() {
  drel::vst3::ProcessSetup setup{drel::vst3::kRealtime, drel::vst3::kSample32, largestBlock, rate};
  processorPart->setupProcessing(setup);
}

void LoadedPlugin::start(double sampleRate, int32_t blockSize) {
  rate = sampleRate;
  largestBlock = blockSize;
  transport.sampleRate = sampleRate;
  drel::vst3::SpeakerArrangement stereoIn = drel::vst3::kSpeakerStereo;
  drel::vst3::SpeakerArrangement stereoOut = drel::vst3::kSpeakerStereo;
  processorPart->setBusArrangements(&stereoIn, 1, &stereoOut, 1);
  componentPart->activateBus(drel::vst3::kAudio, drel::vst3::kInput, 0, 1);
  componentPart->activateBus(drel::vst3::kAudio, drel::vst3::kOutput, 0, 1);
  if (componentPart->getBusCount(drel::vst3::kEvent, drel::vst3::kInput) > 0)
    componentPart->activateBus(drel::vst3::kEvent, drel::vst3::kInput, 0, 1);
  setup();
  resume();
}

// Like the VST 2 host, the rate may change while the plug-in is active, as some hosts do.
void LoadedPlugin::setSampleRate(double sampleRate) {
  rate = sampleRate;
  transport.sampleRate = sampleRate;
  setup();
}

void LoadedPlugin::setBlockSize(int32_t blockSize) {
  largestBlock = blockSize;
  setup();
}

void LoadedPlugin::resume() {
  componentPart->setActive(1);
  processorPart->setProcessing(1);
  active = true;
}

void LoadedPlugin::suspend() {
  processorPart->setProcessing(0);
  componentPart->setActive(0);
  active = false;
}

std::string LoadedPlugin::parameterDisplay(drel::vst3::ParamID id) {
  return parameterText(id, controllerPart->getParamNormalized(id));
}

std::string LoadedPlugin::parameterText(drel::vst3::ParamID id, double normalized) {
  drel::vst3::String128 text{};
  if (controllerPart->getParamStringByValue(id, normalized, text) != drel::vst3::kResultOk) return {};
  return text16(text);
}

bool LoadedPlugin::valueOfText(drel::vst3::ParamID id, const std::string& text, double& normalized) {
  drel::vst3::String128 wide{};
  drel::vst3::copyUtf16(wide, 128, text);
  return controllerPart->getParamValueByString(id, wide, normalized) == drel::vst3::kResultOk;
}

float LoadedPlugin::getParameter(drel::vst3::ParamID id) {
  return static_cast<float>(controllerPart->getParamNormalized(id));
}

void LoadedPlugin::setParameter(drel::vst3::ParamID id, float value) {
  controllerPart->setParamNormalized(id, value);
  inputChanges.add(id, 0, value);
  flushParameters();
}

void LoadedPlugin::automate(drel::vst3::ParamID id, int32_t offset, double value) {
  inputChanges.add(id, offset, value);
}

drel::vst3::ParamID LoadedPlugin::flaggedParameter(int32_t flag) const {
  for (const ParameterDescription& parameter : parameterList) {
    if (parameter.flags & flag) return parameter.id;
  }
  return UINT32_MAX;
}

void LoadedPlugin::setBypass(bool on) {
  const drel::vst3::ParamID id = flaggedParameter(drel::vst3::kIsBypass);
  if (id != UINT32_MAX) setParameter(id, on ? 1.0f : 0.0f);
}

int32_t LoadedPlugin::numPrograms() {
  if (!unitPart || unitPart->getProgramListCount() < 1) return 0;
  drel::vst3::ProgramListInfo info{};
  if (unitPart->getProgramListInfo(0, info) != drel::vst3::kResultOk) return 0;
  return info.programCount;
}

std::string LoadedPlugin::programName(int32_t index) {
  drel::vst3::ProgramListInfo info{};
  if (!unitPart || unitPart->getProgramListInfo(0, info) != drel::vst3::kResultOk) return {};
  drel::vst3::String128 text{};
  if (unitPart->getProgramName(info.id, index, text) != drel::vst3::kResultOk) return {};
  return text16(text);
}

void LoadedPlugin::setProgram(int32_t index) {
  const drel::vst3::ParamID id = flaggedParameter(drel::vst3::kIsProgramChange);
  if (id == UINT32_MAX) return;
  const double normalized = controllerPart->plainParamToNormalized(id, index);
  controllerPart->setParamNormalized(id, normalized);
  inputChanges.add(id, 0, normalized);
  flushParameters();
}

std::vector<uint8_t> LoadedPlugin::getChunk() {
  MemoryStream stream;
  if (componentPart->getState(&stream) != drel::vst3::kResultOk) return {};
  return stream.bytes;
}

bool LoadedPlugin::setChunk(const std::vector<uint8_t>& bytes) {
  MemoryStream stream(bytes);
  if (componentPart->setState(&stream) != drel::vst3::kResultOk) return false;
  stream.position = 0;
  controllerPart->setComponentState(&stream);
  return true;
}

void LoadedPlugin::sendMidi(const std::vector<MidiMessage>& messages) {
  for (const MidiMessage& message : messages) {
    const int kind = message.status >> 4;
    if (kind != 0x8 && kind != 0x9) continue;
    drel::vst3::Event event{};
    event.sampleOffset = message.deltaFrames;
    const bool on = kind == 0x9 && message.data2 != 0;
    event.type = on ? drel::vst3::kNoteOnEvent : drel::vst3::kNoteOffEvent;
    if (on) {
      event.noteOn = {static_cast<int16_t>(message.status & 0x0F),
                      static_cast<int16_t>(message.data1),
                      0.0f,
                      message.data2 / 127.0f,
                      0,
                      -1};
    } else {
      event.noteOff = {static_cast<int16_t>(message.status & 0x0F), static_cast<int16_t>(message.data1),
                       message.data2 / 127.0f, -1, 0.0f};
    }
    events.events.push_back(event);
  }
}

void LoadedPlugin::process(float** inputs, float** outputs, int32_t frames) {
  runProcess(inputs, outputs, frames);
  if (transport.advance && transport.playing && frames > 0) {
    transport.samplePos += frames;
    if (transport.sampleRate > 0.0) transport.ppqPos += frames / transport.sampleRate * transport.tempo / 60.0;
  }
}

void LoadedPlugin::flushParameters() { runProcess(nullptr, nullptr, 0); }

void LoadedPlugin::runProcess(float** inputs, float** outputs, int32_t frames) {
  drel::vst3::AudioBusBuffers in{};
  drel::vst3::AudioBusBuffers out{};
  in.numChannels = 2;
  in.channelBuffers32 = inputs;
  out.numChannels = 2;
  out.channelBuffers32 = outputs;

  context = drel::vst3::ProcessContext{};
  context.sampleRate = transport.sampleRate;
  context.projectTimeSamples = static_cast<int64_t>(transport.samplePos);
  context.projectTimeMusic = transport.ppqPos;
  context.barPositionMusic =
      vsthost::barStart(transport.ppqPos, transport.timeSigNumerator, transport.timeSigDenominator);
  context.tempo = transport.tempo;
  context.timeSigNumerator = transport.timeSigNumerator;
  context.timeSigDenominator = transport.timeSigDenominator;
  context.state = drel::vst3::kTimeSigValid;
  if (transport.playing) context.state |= drel::vst3::kPlaying;
  if (transport.recording) context.state |= drel::vst3::kRecording;
  if (transport.tempoValid) context.state |= drel::vst3::kTempoValid;
  if (transport.ppqValid) context.state |= drel::vst3::kProjectTimeMusicValid | drel::vst3::kBarPositionValid;

  drel::vst3::ProcessData data{};
  data.processMode = drel::vst3::kRealtime;
  data.symbolicSampleSize = drel::vst3::kSample32;
  data.numSamples = frames;
  data.numInputs = inputs ? 1 : 0;
  data.numOutputs = outputs ? 1 : 0;
  data.inputs = inputs ? &in : nullptr;
  data.outputs = outputs ? &out : nullptr;
  data.inputParameterChanges = &inputChanges;
  data.outputParameterChanges = &outputChanges;
  data.inputEvents = &events;
  data.processContext = transport.provideTimeInfo ? &context : nullptr;
  lastProcessResult = processorPart->process(data);

  for (ParamQueue& queue : outputChanges.queues) {
    if (!queue.points.empty()) reported[queue.id] = queue.points.back().value;
  }
  outputChanges.clear();
  inputChanges.clear();
  events.events.clear();
}

bool waitForLibraryWorker(LoadedPlugin& plugin) { return vsthost::waitForWorkerPasses(plugin); }

}  // namespace fz::vst3host
