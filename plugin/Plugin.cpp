#include "plugin/Plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "params/TextCut.h"
#include "params/ValueFromText.h"
#include "plugin/FloatingPointMode.h"

using namespace fz;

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

// Outputs from first on that are not processed in place start the block silent; without an input
// array every one is cleared.
void clearOutputs(const ProcessContext& context, int32_t first) {
  if (context.outputs == nullptr) return;
  for (int32_t channel = first; channel < context.numOutputs; ++channel) {
    float* buffer = context.outputs[channel];
    if (buffer == nullptr || isInputBuffer(context, buffer)) continue;
    std::fill_n(buffer, context.numSamples, 0.0f);
  }
}

}  // namespace

void Plugin::runBlock(ProcessContext& context, BlockHost* host) noexcept {
  const int32_t numSamples = context.numSamples;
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
  context.events = midiIn.events.data();
  context.numEvents = midiIn.count;
  context.sampleRate = sampleRate;
  if (host != nullptr) host->readTime(context.time);
  clearOutputs(context, outputsWrittenByProcess());

  midiOut.count = 0;
  process(context);
  midiIn.count = 0;
  if (host != nullptr && midiOut.count > 0 && host->sendMidi(midiOut)) midiOut.count = 0;
}

bool Plugin::queueMidi(const MidiEvent& event) noexcept {
  if (midiIn.count >= kMidiQueueCapacity) return false;
  midiIn.events[midiIn.count++] = event;
  return true;
}

void Plugin::setProgram(int32_t index) {
  const int32_t programCount = static_cast<int32_t>(programs.size());
  if (index < 0 || index >= programCount) return;
  const std::lock_guard<std::mutex> whole(stateWriteMutex);
  currentProgram.store(index, std::memory_order_relaxed);
  const Program& program = programs[static_cast<size_t>(index)];
  const int32_t valueCount = std::min(parameters.count(), static_cast<int32_t>(program.values.size()));
  for (int32_t i = 0; i < valueCount; ++i) {
    storeNormalized(i, parameters.descriptor(i).toNormalized(program.values[static_cast<size_t>(i)]));
  }
  stateGeneration.fetch_add(1, std::memory_order_relaxed);
  resetPending.store(true, std::memory_order_release);
}

void Plugin::displayText(int32_t index, char* text) {
  text[0] = '\0';
  if (!parameters.contains(index)) return;
  displayTextOf(index, parameters.plain(index), text);
}

void Plugin::displayTextOf(int32_t index, float plain, char* text) {
  text[0] = '\0';
  if (!parameters.contains(index)) return;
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

bool Plugin::setFromText(int32_t index, std::string_view text) {
  const std::optional<float> plain = plainFromText(index, text);
  if (!plain) return false;
  setPlain(index, *plain);
  return true;
}

std::optional<float> Plugin::plainFromText(int32_t index, std::string_view text) {
  if (!parameters.contains(index)) return std::nullopt;
  const DisplayOfPlain display = [this, index](float plain) -> std::optional<std::string> {
    char shown[kTextBufferSize] = {};
    if (!getParameterDisplay(index, shown, plain)) return std::nullopt;
    shown[kTextBufferSize - 1] = '\0';
    return std::string(shown);
  };
  return plainValueFromText(parameters.descriptor(index), text, display);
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

void Plugin::storeNormalized(int32_t index, float normalized) {
  if (!parameters.contains(index) || !std::isfinite(normalized)) return;
  parameters.setNormalized(index, std::clamp(normalized, 0.0f, 1.0f));
  parameterChanged(index, parameters.plain(index));
}

}  // namespace drel
