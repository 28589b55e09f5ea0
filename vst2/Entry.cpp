// The plug-in's entry point and the effect record through which the host reaches it.

#include <cstdlib>
#include <new>

#include <memory>

#include "plugin/PluginFactory.h"
#include "vst2/Dispatcher.h"
#include "vst2/Vst2.h"
#include "vst2/VstInstance.h"

namespace {

drel::Plugin* pluginOf(vst::AEffect* effect) {
  drel::VstInstance* instance = drel::instanceOf(effect);
  return instance == nullptr ? nullptr : &instance->plugin;
}

// Nothing may unwind into the host from any entry.
void setParameterEntry(vst::AEffect* effect, int32_t index, float value) {
  drel::Plugin* plugin = pluginOf(effect);
  if (plugin == nullptr || !plugin->parameters.contains(index)) return;
  try {
    plugin->storeNormalized(index, value);
  } catch (...) {
  }
}

float getParameterEntry(vst::AEffect* effect, int32_t index) {
  drel::Plugin* plugin = pluginOf(effect);
  if (plugin == nullptr || !plugin->parameters.contains(index)) return 0.0f;
  return plugin->parameters.normalized(index);
}

void processReplacingEntry(vst::AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames) {
  drel::VstInstance* instance = drel::instanceOf(effect);
  if (instance == nullptr || sampleFrames < 1) return;
  try {
    instance->processBlock(inputs, outputs, sampleFrames);
  } catch (...) {
  }
}

void fillEffectRecord(vst::AEffect& effect, drel::VstInstance& instance) {
  const drel::Plugin& plugin = instance.plugin;
  effect.magic = vst::kEffectMagic;
  effect.dispatcher = drel::dispatch;
  effect.process = nullptr;
  effect.setParameter = setParameterEntry;
  effect.getParameter = getParameterEntry;
  effect.numPrograms = plugin.programList().empty() ? 1 : static_cast<int32_t>(plugin.programList().size());
  effect.numParams = plugin.parameters.count();
  effect.numInputs = plugin.identity().numInputs;
  effect.numOutputs = plugin.identity().numOutputs;
  effect.flags = vst::effFlagsCanReplacing | vst::effFlagsProgramChunks;
  if (plugin.identity().isSynth) effect.flags |= vst::effFlagsIsSynth;
  effect.initialDelay = plugin.identity().initialDelay;
  effect.ioRatio = 1.0f;
  effect.object = &instance;
  effect.uniqueID = plugin.identity().uniqueId;
  effect.version = plugin.identity().version;
  effect.processReplacing = processReplacingEntry;
  effect.processDoubleReplacing = nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) vst::AEffect* VSTPluginMain(vst::HostCallback host) {
  if (host != nullptr && host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
    return nullptr;
  }

  std::unique_ptr<drel::VstInstance> instance;
  try {
    std::unique_ptr<drel::Plugin> plugin = drel::createPlugin(drel::WorkThread::Own);
    instance = std::make_unique<drel::VstInstance>(*plugin, host);
    instance->ownedPlugin = std::move(plugin);
  } catch (...) {
    // Whatever was built has been released by the unwinding; the host sees a refusal.
    return nullptr;
  }

  auto* effect = static_cast<vst::AEffect*>(std::calloc(1, sizeof(vst::AEffect)));
  if (effect == nullptr) return nullptr;  // the instance and its plug-in are released
  fillEffectRecord(*effect, *instance);
  instance->effect = effect;
  instance.release();  // the record owns the instance now, until effClose
  return effect;
}
