#pragma once
// What the unit tests look at inside a Frizzet and its base class: the operations only the
// boundaries call, the engine, the per-block values, the worker's flag and the MIDI queue.

#include "engine/Engine.h"
#include "plugin/Frizzet.h"

namespace fz {

class FrizzetInspector {
 public:
  static bool prepare(Frizzet& plugin, double sampleRate, int32_t maxBlockSize) {
    return plugin.prepare(sampleRate, maxBlockSize);
  }
  static void reset(Frizzet& plugin) { plugin.reset(); }
  static void process(Frizzet& plugin, const drel::ProcessContext& context) { plugin.process(context); }
  static Engine& engine(Frizzet& plugin) { return *plugin.engine; }
  static const std::array<float, kParameterCount>& plainValues(const Frizzet& plugin) { return plugin.plainValues; }
  static std::atomic<bool>& skipReload(Frizzet& plugin) { return plugin.skipReload; }
  static LibraryWorker& worker(Frizzet& plugin) { return plugin.worker; }
};

}  // namespace fz

namespace drel {

class PluginInspector {
 public:
  static const MidiQueue& queuedMidi(const Plugin& plugin) { return plugin.midiIn; }
  // Any program number, also one outside the list, as a restored host state might leave it.
  static void setCurrentProgram(Plugin& plugin, int32_t index) { plugin.currentProgram = index; }
};

}  // namespace drel
