#include <algorithm>
#include <array>

#include "engine/Engine.h"
#include "plugin/Frizzet.h"

namespace fz {

namespace {

enum MidiStatus : uint8_t { NoteOff = 0x8, NoteOn = 0x9 };

// The buffer of an input channel, or null when the host gave none.
const float* inputChannel(const drel::ProcessContext& context, int32_t channel) {
  if (context.inputs == nullptr || channel >= context.numInputs) return nullptr;
  return context.inputs[channel];
}

float* outputChannel(const drel::ProcessContext& context, int32_t channel) {
  if (context.outputs == nullptr || channel >= context.numOutputs) return nullptr;
  return context.outputs[channel];
}

void copyOrClear(float* out, const float* in, int32_t frames) {
  if (in == nullptr) {
    std::fill(out, out + frames, 0.0f);
  } else if (in != out) {
    std::copy(in, in + frames, out);
  }
}

// Puts the left input into left and the right input (or the left one, for a mono input) into
// right, whichever input buffers the outputs are: each input is read before its buffer is
// written, and crossed in-place buffers swap their contents.
void routeStereoInputs(const drel::ProcessContext& context, float* left, float* right) {
  const float* in0 = inputChannel(context, 0);
  const float* in1 = inputChannel(context, 1);
  if (in1 == nullptr) in1 = in0;
  const int32_t frames = context.numSamples;
  if (left == in1 && in1 != in0) {
    if (right == in0) {
      std::swap_ranges(left, left + frames, right);
      return;
    }
    copyOrClear(right, in1, frames);
    copyOrClear(left, in0, frames);
    return;
  }
  copyOrClear(left, in0, frames);
  copyOrClear(right, in1, frames);
}

}  // namespace

void Frizzet::process(const drel::ProcessContext& context) noexcept {
  parameters.convertChanged(plainValues.data(), kParameterCount);

  for (int32_t e = 0; context.events != nullptr && e < context.numEvents; ++e) {
    const drel::MidiEvent& event = context.events[e];
    const int32_t kind = event.status >> 4;
    if (kind == NoteOn && event.data2 != 0) {
      engine->noteOn();
    } else if (kind == NoteOff || kind == NoteOn) {
      engine->noteOff();
    }
  }

  float* const out0 = outputChannel(context, 0);
  float* const out1 = outputChannel(context, 1);
  const bool playing = context.time.playing && context.time.beatPositionKnown;
  const double tempo = context.time.tempoKnown ? context.time.tempo : 120.0;
  const bool ready = engineReady.load(std::memory_order_relaxed);

  if (out0 != nullptr && out1 != nullptr && out0 != out1) {
    routeStereoInputs(context, out0, out1);
    if (ready)
      engine->process(out0, out1, context.numSamples, plainValues.data(), playing, tempo, context.time.beatPosition);
    return;
  }

  // A single output buffer (one output, the same buffer twice, or only the second one): it is
  // fed its own channel's input, or the first input, unless the host processes in place.
  float* const single = out0 != nullptr ? out0 : out1;
  if (single == nullptr) return;
  if (!isInputBuffer(context, single)) {
    const float* own = inputChannel(context, out0 != nullptr ? 0 : 1);
    copyOrClear(single, own != nullptr ? own : inputChannel(context, 0), context.numSamples);
  }
  if (!ready) return;
  // Both channels run through the engine, in pieces the size of the scratch buffer; the right
  // result is thrown away.
  for (int32_t offset = 0; offset < context.numSamples; offset += kSingleOutputFrames) {
    const int32_t frames = std::min(context.numSamples - offset, kSingleOutputFrames);
    float* const piece = single + offset;
    std::copy(piece, piece + frames, singleOutputScratch.data());
    engine->process(piece, singleOutputScratch.data(), frames, plainValues.data(), playing, tempo,
                    engine->positionAfter(context.time.beatPosition, offset, tempo));
  }
}

}  // namespace fz
