#pragma once
// Builds a VstEvents list the way hosts do: a header followed by room for every event pointer.

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "vst2/Vst2.h"

namespace testsupport {

class VstEventList {
 public:
  void addMidi(int32_t deltaFrames, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0) {
    vst::VstMidiEvent event{};
    event.type = vst::kVstMidiType;
    event.byteSize = sizeof(vst::VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    events.push_back(event);
    pointers.push_back(reinterpret_cast<vst::VstEvent*>(&events.back()));
  }

  // A system-exclusive event (only its type matters to the receiver).
  void addSysEx(int32_t deltaFrames) {
    vst::VstMidiEvent event{};
    event.type = vst::kVstSysExType;
    event.byteSize = sizeof(vst::VstMidiEvent);
    event.deltaFrames = deltaFrames;
    events.push_back(event);
    pointers.push_back(reinterpret_cast<vst::VstEvent*>(&events.back()));
  }

  void addNull() { pointers.push_back(nullptr); }

  // The list in host layout; valid until the next change.
  vst::VstEvents* list() {
    constexpr size_t header = offsetof(vst::VstEvents, events) / sizeof(intptr_t);
    storage.assign(header + pointers.size(), 0);
    const auto count = static_cast<int32_t>(pointers.size());
    std::memcpy(storage.data(), &count, sizeof count);
    if (!pointers.empty()) {
      std::memcpy(storage.data() + header, pointers.data(), pointers.size() * sizeof(vst::VstEvent*));
    }
    return reinterpret_cast<vst::VstEvents*>(storage.data());
  }

 private:
  std::deque<vst::VstMidiEvent> events;  // stable addresses
  std::vector<vst::VstEvent*> pointers;
  std::vector<intptr_t> storage;
};

static_assert(offsetof(vst::VstEvents, events) == 2 * sizeof(intptr_t));
static_assert(sizeof(vst::VstEvent*) == sizeof(intptr_t));

}  // namespace testsupport
