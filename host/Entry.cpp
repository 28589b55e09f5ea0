// The plug-in's entry point and the effect record through which the host reaches it.

#include <cstdlib>
#include <new>

#include "host/Dispatcher.h"
#include "host/Frizzet.h"
#include "host/Plugin.h"
#include "host/Vst2.h"

namespace {

drel::Plugin* pluginOf(vst::AEffect* effect) {
  return effect == nullptr ? nullptr : static_cast<drel::Plugin*>(effect->object);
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
  drel::Plugin* plugin = pluginOf(effect);
  if (plugin == nullptr || sampleFrames < 1) return;
  try {
    plugin->processBlock(inputs, outputs, sampleFrames);
  } catch (...) {
  }
}

void fillEffectRecord(vst::AEffect& effect, drel::Plugin& plugin) {
  effect.magic = vst::kEffectMagic;
  effect.dispatcher = drel::dispatch;
  effect.process = nullptr;
  effect.setParameter = setParameterEntry;
  effect.getParameter = getParameterEntry;
  effect.numPrograms = plugin.programs.empty() ? 1 : static_cast<int32_t>(plugin.programs.size());
  effect.numParams = plugin.parameters.count();
  effect.numInputs = plugin.numInputs;
  effect.numOutputs = plugin.numOutputs;
  effect.flags = vst::effFlagsCanReplacing | vst::effFlagsProgramChunks;
  if (plugin.isSynth) effect.flags |= vst::effFlagsIsSynth;
  effect.initialDelay = plugin.initialDelay;
  effect.ioRatio = 1.0f;
  effect.object = &plugin;
  effect.uniqueID = plugin.uniqueId;
  effect.version = plugin.version;
  effect.processReplacing = processReplacingEntry;
  effect.processDoubleReplacing = nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) vst::AEffect* VSTPluginMain(vst::HostCallback host) {
  if (host != nullptr && host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
    return nullptr;
  }

  drel::Plugin* plugin = nullptr;
  try {
    plugin = new Frizzet();
  } catch (...) {
    // Whatever was built has been released by the unwinding; the host sees a refusal.
    return nullptr;
  }

  auto* effect = static_cast<vst::AEffect*>(std::calloc(1, sizeof(vst::AEffect)));
  if (effect == nullptr) {
    delete plugin;
    return nullptr;
  }
  fillEffectRecord(*effect, *plugin);
  plugin->effect = effect;
  plugin->host = host;
  return effect;
}
