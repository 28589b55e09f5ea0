#pragma once
// One audio block as the plug-in's process operation sees it; valid only during that call.

#include <cstdint>

#include "plugin/MidiEvent.h"
#include "plugin/TimeInfo.h"

namespace drel {

struct ProcessContext {
  float** inputs = nullptr;   // the host's input array, as received (may be null)
  float** outputs = nullptr;  // the host's output array, as received
  int32_t numInputs = 0;
  int32_t numOutputs = 0;
  int32_t numSamples = 0;             // at least 1
  const MidiEvent* events = nullptr;  // sorted by deltaFrames
  int32_t numEvents = 0;
  double sampleRate = 44100.0;
  TimeInfo time;
};

// True when the buffer is one of the block's input buffers, i.e. the host processes in place.
inline bool isInputBuffer(const ProcessContext& context, const float* buffer) {
  if (context.inputs == nullptr) return false;
  for (int32_t channel = 0; channel < context.numInputs; ++channel) {
    if (context.inputs[channel] == buffer) return true;
  }
  return false;
}

}  // namespace drel
