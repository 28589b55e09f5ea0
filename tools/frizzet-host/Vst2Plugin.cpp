#include "tools/frizzet-host/Vst2Plugin.h"

#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "tools/frizzet-host/LibrarySelection.h"
#include "tools/frizzet-host/PluginSession.h"
#include "tools/frizzet-host/PresetTransfer.h"
#include "tools/frizzet-host/Render.h"
#include "tools/frizzet-host/ToolError.h"
#include "tools/vsthost/FrizzetWorker.h"

namespace vst = drel::vst2;

namespace fz::tool {

namespace {

std::unique_ptr<vsthost::LoadedPlugin> loadVst2(const std::string& path) {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(path, &error);
  if (!plugin) throw BadInput(path + " is not a VST 2 plug-in that can be loaded: " + error);
  return plugin;
}

}  // namespace

Vst2Plugin::Vst2Plugin(const std::string& path) : Vst2Plugin(loadVst2(path)) {}

Vst2Plugin::Vst2Plugin(std::unique_ptr<vsthost::LoadedPlugin> loaded) : plugin(std::move(loaded)) {
  if (isFrizzet()) buildParameterTable(frizzetTable);
}

std::string Vst2Plugin::parameterId(int32_t index) {
  return frizzetTable.contains(index) ? frizzetTable.descriptor(index).id : "";
}

bool Vst2Plugin::isFrizzet() const {
  return plugin->uniqueId() == vst::fourCharCode('M', 'g', 'F', 'z') && plugin->numParams() == kParameterCount;
}

void Vst2Plugin::prepare(double sampleRate, int32_t blockSize) {
  plugin->dispatch(vst::effOpen);
  plugin->setSampleRate(sampleRate);
  plugin->setBlockSize(blockSize);
  if (!waitForBackgroundWork()) throw Failure("the plug-in's library worker did not finish its scan in time");
}

bool Vst2Plugin::isAutomatable(int32_t index) { return plugin->dispatch(vst::effCanBeAutomated, index) != 0; }

bool Vst2Plugin::isSwitch(int32_t index) {
  vst::VstParameterProperties properties{};
  return plugin->dispatch(vst::effGetParameterProperties, index, 0, &properties) != 0 &&
         (properties.flags & vst::kVstParameterIsSwitch) != 0;
}

void Vst2Plugin::selectDefaultProgram() {
  // A fresh Frizzet has every step Off; the first program is what there is to hear.
  if (plugin->numPrograms() > 0) plugin->setProgram(0);
}

std::string Vst2Plugin::applyPreset(const StateOptions& options) {
  if (!options.presetText.empty())
    throw BadInput(options.preset + " is an LV2 state; " + effectName() + " is a VST 2 plug-in");
  // A name that is no file: read as a file all the same, which says what is missing.
  const PresetFile file =
      options.presetFile ? *options.presetFile : parsePresetFile(readPresetFile(options.preset), options.preset);
  applyPresetFile(*plugin, file, options.preset);
  return file.isBank ? "" : file.program.name;
}

std::vector<uint8_t> Vst2Plugin::presetFileBytes(const std::string& name) {
  return programFileBytes(captureProgram(*plugin, name));
}

std::string Vst2Plugin::loadLibraryProgram(const std::string& bank, int32_t program) {
  if (!isFrizzet()) throw BadInput("--library-bank works only with Frizzet");
  if (!waitForBackgroundWork())  // a factory program selected just now may load a library program first
    throw Failure("the plug-in's library worker did not finish its scan in time");
  return tool::loadLibraryProgram(*plugin, bank, program);
}

int64_t Vst2Plugin::tailFrames() {
  // 1 means no tail, 0 not known.
  const intptr_t reported = plugin->dispatch(vst::effGetTailSize);
  return reported > 1 ? static_cast<int64_t>(reported) : 0;
}

bool Vst2Plugin::waitForBackgroundWork() { return !isFrizzet() || vsthost::waitForLibraryWorker(*plugin); }

void Vst2Plugin::startTransport(const HostSetup& host, double sampleRate) {
  vsthost::Transport& transport = plugin->transport;
  transport.playing = host.playing;
  transport.tempo = host.tempo;
  transport.timeSigNumerator = host.signature.numerator;
  transport.timeSigDenominator = host.signature.denominator;
  transport.ppqPos = host.startBeat;
  transport.samplePos = host.startBeat * 60.0 / host.tempo * sampleRate;
}

}  // namespace fz::tool
