#pragma once
// A plug-in as one VST 2 effect: the effect record the host holds, the host's callback, and the
// plug-in behind them. The record's object field points here.

#include <array>
#include <cstdint>
#include <memory>

#include "plugin/MidiEvent.h"
#include "plugin/Plugin.h"
#include "vst2/Vst2.h"

namespace drel::vst2 {

class VstInstance final : private BlockHost {
 public:
  VstInstance(Plugin& hosted, HostCallback callback) : plugin(hosted), host(callback) {}
  VstInstance(const VstInstance&) = delete;
  VstInstance& operator=(const VstInstance&) = delete;

  // processReplacing, on the host's audio thread: the plug-in's block, which asks the host for its
  // time information and passes the MIDI it produced to the host.
  void processBlock(float** inputs, float** outputs, int32_t numSamples);
  // effProcessEvents: the MIDI events of the list, queued for the next block.
  void queueEvents(const VstEvents* events);

  Plugin& plugin;
  HostCallback host = nullptr;
  AEffect* effect = nullptr;
  // The plug-in, when this instance owns it (as the entry point's instances do).
  std::unique_ptr<Plugin> ownedPlugin;

 private:
  void readTime(TimeInfo& time) noexcept override;
  bool sendMidi(const MidiQueue& queue) noexcept override;

  // Filled from the plug-in's outgoing queue just before it is sent to the host.
  std::array<VstMidiEvent, kMidiQueueCapacity> outgoingEvents{};
  struct OutgoingList {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[kMidiQueueCapacity];
  } outgoingList{};
};

// The instance behind an effect record; null for a record without one.
inline VstInstance* instanceOf(AEffect* effect) {
  return effect == nullptr ? nullptr : static_cast<VstInstance*>(effect->object);
}

}  // namespace drel::vst2
