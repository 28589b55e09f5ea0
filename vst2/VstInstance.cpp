#include "vst2/VstInstance.h"

#include <algorithm>

#include "plugin/FloatingPointMode.h"

namespace drel {
namespace {

void applyTimeInfo(const vst::VstTimeInfo& time, ProcessContext& context) {
  context.hasTimeInfo = true;
  context.playing = (time.flags & vst::kVstTransportPlaying) != 0;
  context.recording = (time.flags & vst::kVstTransportRecording) != 0;
  context.cycleActive = (time.flags & vst::kVstTransportCycleActive) != 0;
  context.tempoValid = (time.flags & vst::kVstTempoValid) != 0;
  context.ppqValid = (time.flags & vst::kVstPpqPosValid) != 0;
  if (context.tempoValid) context.tempo = time.tempo;
  if (context.ppqValid) context.ppqPos = time.ppqPos;
  if (time.flags & vst::kVstBarsValid) context.barStartPos = time.barStartPos;
  if (time.flags & vst::kVstCyclePosValid) {
    context.cycleStartPos = time.cycleStartPos;
    context.cycleEndPos = time.cycleEndPos;
  }
  context.samplePos = time.samplePos;
  if (time.flags & vst::kVstTimeSigValid) {
    context.timeSigNumerator = time.timeSigNumerator;
    context.timeSigDenominator = time.timeSigDenominator;
  }
}

}  // namespace

void VstInstance::processBlock(float** inputs, float** outputs, int32_t numSamples) {
  if (numSamples < 1) return;
  // Flush-to-zero for the whole call, the host's callbacks included.
  ScopedFlushToZero flushToZero;
  ProcessContext context;
  context.inputs = inputs;
  context.outputs = outputs;
  context.numInputs = plugin.identity().numInputs;
  context.numOutputs = plugin.identity().numOutputs;
  context.numSamples = numSamples;
  // The host is asked at every block; a missing answer leaves the defaults.
  if (host != nullptr && effect != nullptr) {
    const intptr_t answer = host(effect, vst::audioMasterGetTime, 0, vst::kTimeInfoRequestMask, nullptr, 0.0f);
    if (answer != 0) applyTimeInfo(*reinterpret_cast<const vst::VstTimeInfo*>(answer), context);
  }
  plugin.runBlock(context);
  if (plugin.outgoingMidi().count > 0 && host != nullptr && effect != nullptr && plugin.identity().sendsMidi) {
    sendOutgoingMidi();
  }
}

void VstInstance::sendOutgoingMidi() {
  const MidiQueue& queue = plugin.outgoingMidi();
  const int32_t count = std::min(queue.count, kMidiQueueCapacity);
  for (int32_t i = 0; i < count; ++i) {
    const MidiEvent& source = queue.events[i];
    vst::VstMidiEvent& event = outgoingEvents[i];
    event = vst::VstMidiEvent{};
    event.type = vst::kVstMidiType;
    event.byteSize = sizeof(vst::VstMidiEvent);
    event.deltaFrames = source.deltaFrames;
    event.midiData[0] = static_cast<char>(source.status);
    event.midiData[1] = static_cast<char>(source.data1);
    event.midiData[2] = static_cast<char>(source.data2);
    outgoingList.events[i] = reinterpret_cast<vst::VstEvent*>(&event);
  }
  outgoingList.numEvents = count;
  outgoingList.reserved = 0;
  host(effect, vst::audioMasterProcessEvents, 0, 0, &outgoingList, 0.0f);
  plugin.clearOutgoingMidi();
}

void VstInstance::queueEvents(const vst::VstEvents* events) {
  if (events == nullptr || events->numEvents < 1) return;
  // The host allocates the list with room for numEvents pointers, beyond the declared two.
  vst::VstEvent* const* list = events->events;
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const vst::VstEvent* event = list[i];
    if (event == nullptr || event->type != vst::kVstMidiType) continue;
    const auto& midi = *reinterpret_cast<const vst::VstMidiEvent*>(event);
    const auto status = static_cast<uint8_t>(midi.midiData[0]);
    const MidiEvent queued{std::max(midi.deltaFrames, 0), status, static_cast<uint8_t>(midi.midiData[1]),
                           static_cast<uint8_t>(midi.midiData[2]), midiMessageLength(status)};
    if (!plugin.queueMidi(queued)) return;
  }
}

}  // namespace drel
