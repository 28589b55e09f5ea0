#include <algorithm>
#include <array>

#include "engine/Engine.h"
#include "host/Frizzet.h"

namespace {

enum MidiStatus : uint8_t { NoteOff = 0x8, NoteOn = 0x9 };

// The buffer of an input channel, or null when the host gave none.
const float* inputChannel(const drel::ProcessContext& context, int32_t channel) {
  if (context.inputs == nullptr || channel >= context.numInputs) return nullptr;
  return context.inputs[channel];
}

void copyOrClear(float* out, const float* in, int32_t frames) {
  if (in == nullptr) {
    std::fill(out, out + frames, 0.0f);
  } else if (in != out) {
    std::copy(in, in + frames, out);
  }
}

// True when the buffer is one of the host's input buffers, i.e. the host processes in place.
bool isInputBuffer(const drel::ProcessContext& context, const float* buffer) {
  for (int32_t c = 0; c < context.numInputs && context.inputs != nullptr; ++c) {
    if (context.inputs[c] == buffer) return true;
  }
  return false;
}

}  // namespace

void Frizzet::process(const drel::ProcessContext& context) {
  const int32_t parameterCount = std::min(parameters.count(), kParameterCount);
  for (int32_t i = 0; i < parameterCount; ++i) plainValues[static_cast<size_t>(i)] = parameters.plain(i);

  for (int32_t e = 0; context.events != nullptr && e < context.numEvents; ++e) {
    const drel::MidiEvent& event = context.events[e];
    const int32_t kind = event.status >> 4;
    if (kind == NoteOn && event.data2 != 0) {
      engine->noteOn();
    } else if (kind == NoteOff || kind == NoteOn) {
      engine->noteOff();
    }
  }

  if (context.outputs == nullptr || context.numOutputs < 1 || context.outputs[0] == nullptr) return;
  float* left = context.outputs[0];
  float* right = context.numOutputs >= 2 ? context.outputs[1] : left;
  if (right == nullptr) right = left;
  int32_t frames = context.numSamples;

  const float* in0 = inputChannel(context, 0);
  if (left != right) {
    const float* in1 = inputChannel(context, 1);
    copyOrClear(left, in0, frames);
    copyOrClear(right, in1 != nullptr ? in1 : in0, frames);
  } else if (!isInputBuffer(context, left)) {
    // A single output that is not processed in place: feed it the first input, so a mono-output
    // host hears the effect rather than silence.
    copyOrClear(left, in0, frames);
  }

  const bool playing = context.playing && context.ppqValid;
  const double tempo = context.tempoValid ? context.tempo : 120.0;

  if (left == right) {
    // Both channels run through the engine; the right result is thrown away.
    frames = std::min(frames, kSingleOutputFrames);
    std::copy(left, left + frames, singleOutputScratch.data());
    right = singleOutputScratch.data();
  }
  engine->process(left, right, frames, plainValues.data(), playing, tempo, context.ppqPos);
}
