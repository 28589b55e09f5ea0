#include "host/Plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "host/FloatingPointMode.h"
#include "params/TextCut.h"

namespace drel {
namespace {

// Stable in-place insertion sort by deltaFrames; queues normally arrive in order, so this is
// close to a single pass. Events past the block end are moved onto its last sample.
void sortIntoBlock(MidiQueue& queue, int32_t numSamples) {
  for (int32_t i = 1; i < queue.count; ++i) {
    const MidiEvent event = queue.events[i];
    int32_t j = i;
    while (j > 0 && queue.events[j - 1].deltaFrames > event.deltaFrames) {
      queue.events[j] = queue.events[j - 1];
      --j;
    }
    queue.events[j] = event;
  }
  for (int32_t i = 0; i < queue.count; ++i) {
    if (queue.events[i].deltaFrames >= numSamples) queue.events[i].deltaFrames = numSamples - 1;
  }
}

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

bool isInputBuffer(float* const* inputs, int32_t numInputs, const float* buffer) {
  if (inputs == nullptr) return false;
  for (int32_t i = 0; i < numInputs; ++i) {
    if (inputs[i] == buffer) return true;
  }
  return false;
}

// Outputs that are not processed in place start the block silent.
void clearOutputs(float* const* inputs, int32_t numInputs, float* const* outputs, int32_t numOutputs,
                  int32_t numSamples) {
  if (outputs == nullptr) return;
  for (int32_t channel = 0; channel < numOutputs; ++channel) {
    float* buffer = outputs[channel];
    if (buffer == nullptr || isInputBuffer(inputs, numInputs, buffer)) continue;
    std::fill_n(buffer, numSamples, 0.0f);
  }
}

}  // namespace

void Plugin::processBlock(float** inputs, float** outputs, int32_t numSamples) {
  if (numSamples < 1) return;
  ScopedFlushToZero flushToZero;

  if (!prepared.load(std::memory_order_relaxed) && !preparationFailed.load(std::memory_order_relaxed)) {
    const int32_t stored = blockSize.load(std::memory_order_relaxed);
    prepareNow(stored > 0 ? stored : numSamples);
  }
  if (resetPending.exchange(false, std::memory_order_acq_rel)) reset();
  if (numSamples > blockSize.load(std::memory_order_relaxed)) {
    blockSize.store(numSamples, std::memory_order_relaxed);
  }

  sortIntoBlock(midiIn, numSamples);

  ProcessContext context;
  context.inputs = inputs;
  context.outputs = outputs;
  context.numInputs = numInputs;
  context.numOutputs = numOutputs;
  context.numSamples = numSamples;
  context.events = midiIn.events.data();
  context.numEvents = midiIn.count;
  context.sampleRate = sampleRate;
  if (host != nullptr && effect != nullptr) {
    const intptr_t answer =
        host(effect, vst::audioMasterGetTime, 0, vst::kTimeInfoRequestMask, nullptr, 0.0f);
    if (answer != 0) applyTimeInfo(*reinterpret_cast<const vst::VstTimeInfo*>(answer), context);
  }

  clearOutputs(inputs, numInputs, outputs, numOutputs, numSamples);

  midiOut.count = 0;
  process(context);
  midiIn.count = 0;

  if (midiOut.count > 0 && host != nullptr && effect != nullptr && sendsMidi) sendOutgoingMidi();
}

void Plugin::sendOutgoingMidi() {
  const int32_t count = std::min(midiOut.count, kMidiQueueCapacity);
  for (int32_t i = 0; i < count; ++i) {
    const MidiEvent& source = midiOut.events[i];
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
  midiOut.count = 0;
}

void Plugin::setProgram(int32_t index) {
  const int32_t programCount = static_cast<int32_t>(programs.size());
  if (index < 0 || index >= programCount) return;
  const std::lock_guard<std::mutex> whole(stateWriteMutex);
  currentProgram.store(index, std::memory_order_relaxed);
  const Program& program = programs[static_cast<size_t>(index)];
  const int32_t valueCount =
      std::min(parameters.count(), static_cast<int32_t>(program.values.size()));
  for (int32_t i = 0; i < valueCount; ++i) {
    storeNormalized(i, parameters.descriptor(i).toNormalized(program.values[static_cast<size_t>(i)]));
  }
  resetPending.store(true, std::memory_order_release);
}

void Plugin::displayText(int32_t index, char* text) {
  text[0] = '\0';
  if (!parameters.contains(index)) return;
  const float plain = parameters.plain(index);
  if (getParameterDisplay(index, text, plain)) {
    text[kTextBufferSize - 1] = '\0';
    return;
  }
  writeDisplayText(text, parameters.descriptor(index).formatValue(plain));
}

void writeDisplayText(char* text, std::string_view value) {
  const std::string printable = printableText(value);
  const size_t length = characterCut(printable, kTextBufferSize - 1);
  std::memcpy(text, printable.data(), length);
  text[length] = '\0';
}

void Plugin::setPlain(int32_t index, float plainValue) {
  if (!parameters.contains(index) || !std::isfinite(plainValue)) return;
  storeNormalized(index, parameters.descriptor(index).toNormalized(plainValue));
}

void Plugin::resume() {
  if (!prepared.load(std::memory_order_relaxed)) prepareNow(blockSize.load(std::memory_order_relaxed));
  reset();
  midiIn.count = 0;
}

void Plugin::setSampleRate(double rate) {
  if (!std::isfinite(rate) || !(rate > 0.0) || rate == sampleRate.load(std::memory_order_relaxed)) return;
  sampleRate.store(rate, std::memory_order_relaxed);
  preparationFailed.store(false, std::memory_order_relaxed);
  prepared.store(false, std::memory_order_relaxed);
}

void Plugin::prepareNow(int32_t maxBlockSize) {
  const bool ready = prepare(sampleRate.load(std::memory_order_relaxed), maxBlockSize);
  preparationFailed.store(!ready, std::memory_order_relaxed);
  prepared.store(ready, std::memory_order_relaxed);
}

void Plugin::queueEvents(const vst::VstEvents* events) {
  if (events == nullptr || events->numEvents < 1) return;
  // The host allocates the list with room for numEvents pointers, beyond the declared two.
  vst::VstEvent* const* list = events->events;
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const vst::VstEvent* event = list[i];
    if (event == nullptr || event->type != vst::kVstMidiType) continue;
    if (midiIn.count >= kMidiQueueCapacity) return;
    const auto& midi = *reinterpret_cast<const vst::VstMidiEvent*>(event);
    const auto status = static_cast<uint8_t>(midi.midiData[0]);
    midiIn.events[midiIn.count++] = MidiEvent{std::max(midi.deltaFrames, 0), status,
                                               static_cast<uint8_t>(midi.midiData[1]),
                                               static_cast<uint8_t>(midi.midiData[2]),
                                               midiMessageLength(status)};
  }
}

void Plugin::storeNormalized(int32_t index, float normalized) {
  if (!parameters.contains(index) || !std::isfinite(normalized)) return;
  parameters.setNormalized(index, std::clamp(normalized, 0.0f, 1.0f));
  parameterChanged(index, parameters.plain(index));
}

}  // namespace drel
