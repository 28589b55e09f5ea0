#pragma once
// Builds a VstEvents list the way hosts do: a header followed by room for every event pointer.

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "vst2/Vst2.h"

namespace fz::testing {

class VstEventList {
 public:
  void addMidi(int32_t deltaFrames, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0) {
    drel::vst2::VstMidiEvent event{};
    event.type = drel::vst2::kVstMidiType;
    event.byteSize = sizeof(drel::vst2::VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    events.push_back(event);
    pointers.push_back(reinterpret_cast<drel::vst2::VstEvent*>(&events.back()));
  }

  // A system-exclusive event (only its type matters to the receiver).
  void addSysEx(int32_t deltaFrames) {
    drel::vst2::VstMidiEvent event{};
    event.type = drel::vst2::kVstSysExType;
    event.byteSize = sizeof(drel::vst2::VstMidiEvent);
    event.deltaFrames = deltaFrames;
    events.push_back(event);
    pointers.push_back(reinterpret_cast<drel::vst2::VstEvent*>(&events.back()));
  }

  void addNull() { pointers.push_back(nullptr); }

  // The list in host layout; valid until the next change.
  drel::vst2::VstEvents* list() {
    constexpr size_t header = offsetof(drel::vst2::VstEvents, events) / sizeof(intptr_t);
    storage.assign(header + pointers.size(), 0);
    const auto count = static_cast<int32_t>(pointers.size());
    std::memcpy(storage.data(), &count, sizeof count);
    if (!pointers.empty()) {
      std::memcpy(storage.data() + header, pointers.data(), pointers.size() * sizeof(drel::vst2::VstEvent*));
    }
    return reinterpret_cast<drel::vst2::VstEvents*>(storage.data());
  }

 private:
  std::deque<drel::vst2::VstMidiEvent> events;  // stable addresses
  std::vector<drel::vst2::VstEvent*> pointers;
  std::vector<intptr_t> storage;
};

static_assert(offsetof(drel::vst2::VstEvents, events) == 2 * sizeof(intptr_t));
static_assert(sizeof(drel::vst2::VstEvent*) == sizeof(intptr_t));

}  // namespace fz::testing
