#include "vst2/VstInstance.h"

#include <algorithm>

#include <optional>

namespace drel::vst2 {
namespace {

// The host's time record: each field its flag marks as valid, the others at their defaults.
void readTimeRecord(const VstTimeInfo& record, TimeInfo& time) {
  time.known = true;
  time.playing = (record.flags & kVstTransportPlaying) != 0;
  time.recording = (record.flags & kVstTransportRecording) != 0;
  time.looping = (record.flags & kVstTransportCycleActive) != 0;
  time.tempoKnown = (record.flags & kVstTempoValid) != 0;
  time.beatPositionKnown = (record.flags & kVstPpqPosValid) != 0;
  if (time.tempoKnown) time.tempo = record.tempo;
  if (time.beatPositionKnown) time.beatPosition = record.ppqPos;
  if (record.flags & kVstBarsValid) time.barStart = record.barStartPos;
  if (record.flags & kVstCyclePosValid) {
    time.loopStart = record.cycleStartPos;
    time.loopEnd = record.cycleEndPos;
  }
  time.framePosition = record.samplePos;
  if (record.flags & kVstTimeSigValid) {
    time.timeSignatureNumerator = record.timeSigNumerator;
    time.timeSignatureDenominator = record.timeSigDenominator;
  }
}

}  // namespace

void VstInstance::processBlock(float** inputs, float** outputs, int32_t numSamples) {
  if (numSamples < 1) return;
  ProcessContext context;
  context.inputs = inputs;
  context.outputs = outputs;
  context.numInputs = plugin.identity().numInputs;
  context.numOutputs = plugin.identity().numOutputs;
  context.numSamples = numSamples;
  plugin.runBlock(context, this);
}

// The host is asked at every block; a missing answer leaves the defaults.
void VstInstance::readTime(TimeInfo& time) noexcept {
  if (host == nullptr || effect == nullptr) return;
  const intptr_t answer = host(effect, audioMasterGetTime, 0, kTimeInfoRequestMask, nullptr, 0.0f);
  if (answer != 0) readTimeRecord(*reinterpret_cast<const VstTimeInfo*>(answer), time);
}

bool VstInstance::sendMidi(const MidiQueue& queue) noexcept {
  if (host == nullptr || effect == nullptr || !plugin.identity().sendsMidi) return false;
  const int32_t count = std::min(queue.count, kMidiQueueCapacity);
  for (int32_t i = 0; i < count; ++i) {
    const MidiEvent& source = queue.events[i];
    VstMidiEvent& event = outgoingEvents[i];
    event = VstMidiEvent{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = source.deltaFrames;
    event.midiData[0] = static_cast<char>(source.status);
    event.midiData[1] = static_cast<char>(source.data1);
    event.midiData[2] = static_cast<char>(source.data2);
    outgoingList.events[i] = reinterpret_cast<VstEvent*>(&event);
  }
  outgoingList.numEvents = count;
  outgoingList.reserved = 0;
  host(effect, audioMasterProcessEvents, 0, 0, &outgoingList, 0.0f);
  return true;
}

void VstInstance::queueEvents(const VstEvents* events) {
  if (events == nullptr || events->numEvents < 1) return;
  // The host allocates the list with room for numEvents pointers, beyond the declared two.
  VstEvent* const* list = events->events;
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = list[i];
    if (event == nullptr || event->type != kVstMidiType) continue;
    const auto& midi = *reinterpret_cast<const VstMidiEvent*>(event);
    const auto* bytes = reinterpret_cast<const uint8_t*>(midi.midiData);
    const std::optional<MidiEvent> queued = midiEventFromBytes(std::max(midi.deltaFrames, 0), bytes, 3);
    if (queued && !plugin.queueMidi(*queued)) return;
  }
}

}  // namespace drel::vst2
