// The plug-in's entry point and the effect record through which the host reaches it.

#include <cstdlib>
#include <new>

#include <memory>

#include "plugin/PluginFactory.h"
#include "vst2/Dispatcher.h"
#include "vst2/Vst2.h"
#include "vst2/VstInstance.h"

namespace drel::vst2 {
namespace {

drel::Plugin* pluginOf(AEffect* effect) {
  VstInstance* instance = instanceOf(effect);
  return instance == nullptr ? nullptr : &instance->plugin;
}

// Nothing may unwind into the host from any entry.
void setParameterEntry(AEffect* effect, int32_t index, float value) {
  drel::Plugin* plugin = pluginOf(effect);
  if (plugin == nullptr || !plugin->parameters.contains(index)) return;
  try {
    plugin->storeNormalized(index, value);
  } catch (...) {
  }
}

float getParameterEntry(AEffect* effect, int32_t index) {
  drel::Plugin* plugin = pluginOf(effect);
  if (plugin == nullptr || !plugin->parameters.contains(index)) return 0.0f;
  return plugin->parameters.normalized(index);
}

void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames) {
  VstInstance* instance = instanceOf(effect);
  if (instance == nullptr || sampleFrames < 1) return;
  try {
    instance->processBlock(inputs, outputs, sampleFrames);
  } catch (...) {
  }
}

void fillEffectRecord(AEffect& effect, VstInstance& instance) {
  const drel::Plugin& plugin = instance.plugin;
  effect.magic = kEffectMagic;
  effect.dispatcher = dispatch;
  effect.process = nullptr;
  effect.setParameter = setParameterEntry;
  effect.getParameter = getParameterEntry;
  effect.numPrograms = plugin.programList().empty() ? 1 : static_cast<int32_t>(plugin.programList().size());
  effect.numParams = plugin.parameters.count();
  effect.numInputs = plugin.identity().numInputs;
  effect.numOutputs = plugin.identity().numOutputs;
  effect.flags = effFlagsCanReplacing | effFlagsProgramChunks;
  if (plugin.identity().isSynth) effect.flags |= effFlagsIsSynth;
  effect.initialDelay = plugin.identity().initialDelay;
  effect.ioRatio = 1.0f;
  effect.object = &instance;
  effect.uniqueID = plugin.identity().uniqueId;
  effect.version = plugin.identity().version;
  effect.processReplacing = processReplacingEntry;
  effect.processDoubleReplacing = nullptr;
}

}  // namespace
}  // namespace drel::vst2

extern "C" __attribute__((visibility("default"))) drel::vst2::AEffect* VSTPluginMain(drel::vst2::HostCallback host) {
  if (host != nullptr && host(nullptr, drel::vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
    return nullptr;
  }

  std::unique_ptr<drel::vst2::VstInstance> instance;
  try {
    std::unique_ptr<drel::Plugin> plugin = drel::createPlugin(drel::WorkThread::Own);
    instance = std::make_unique<drel::vst2::VstInstance>(*plugin, host);
    instance->ownedPlugin = std::move(plugin);
  } catch (...) {
    // Whatever was built has been released by the unwinding; the host sees a refusal.
    return nullptr;
  }

  auto* effect = static_cast<drel::vst2::AEffect*>(std::calloc(1, sizeof(drel::vst2::AEffect)));
  if (effect == nullptr) return nullptr;  // the instance and its plug-in are released
  drel::vst2::fillEffectRecord(*effect, *instance);
  instance->effect = effect;
  instance.release();  // the record owns the instance now, until effClose
  return effect;
}
