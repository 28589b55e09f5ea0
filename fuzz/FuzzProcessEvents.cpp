// Arbitrary event lists for effProcessEvents, then a block. Input: a 16-bit block length, a
// flags byte (bit 0: the list is sent twice before the block, bit 1: a negative event count,
// bits 2 and 3: the trigger mode, so that notes start and stop the sequencer),
// then eight bytes per event: a kind byte (null pointer, MIDI, system exclusive, or a type the
// plug-in does not know), three MIDI bytes and a 32-bit deltaFrames taken as it is. Whatever the
// list, queueing and processing must not crash or read past it, and the block's output must be
// finite and below the bound.

#include <cstdint>
#include <vector>

#include "fuzz/FuzzHost.h"
#include "params/ParameterLayout.h"

using namespace fz;
namespace vst = drel::vst2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzhost::Host& h = fuzzhost::sharedHost();
  fuzzhost::Reader reader(data, size);
  const int32_t frames = 1 + reader.u16() % 4096;
  const uint8_t flags = reader.byte();
  h.effect->setParameter(h.effect, param::trigger, float((flags >> 2) & 3) / 3.0f);

  std::vector<vst::VstMidiEvent> events;
  std::vector<int> kinds;
  while (!reader.empty()) {
    vst::VstMidiEvent event{};
    const uint8_t kind = reader.byte();
    event.type = kind % 4 == 2 ? vst::kVstSysExType : kind % 4 == 3 ? int32_t(kind) : vst::kVstMidiType;
    event.byteSize = sizeof(vst::VstMidiEvent);
    for (int k = 0; k < 3; ++k) event.midiData[k] = static_cast<char>(reader.byte());
    event.deltaFrames = static_cast<int32_t>(reader.u32());
    events.push_back(event);
    kinds.push_back(kind % 4);
  }
  // The list as hosts lay it out: a header with room for every pointer.
  std::vector<intptr_t> storage(2 + events.size(), 0);
  auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
  list->numEvents = static_cast<int32_t>(events.size()) * ((flags & 2) ? -1 : 1);
  auto** slots = reinterpret_cast<vst::VstEvent**>(storage.data() + 2);
  for (size_t e = 0; e < events.size(); ++e) {
    slots[e] = kinds[e] == 0 ? nullptr : reinterpret_cast<vst::VstEvent*>(&events[e]);
  }

  if (h.dispatch(vst::effProcessEvents, 0, 0, list) != 1) fuzzhost::fail("effProcessEvents did not answer 1");
  if (flags & 1) h.dispatch(vst::effProcessEvents, 0, 0, list);
  h.process(fz::testing::Layout::OutOfPlace, frames);
  return 0;
}
