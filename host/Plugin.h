#pragma once
// The framework base class: everything the VST 2 boundary needs and nothing of the effect itself.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "host/MidiEvent.h"
#include "host/ProcessContext.h"
#include "params/Program.h"
#include "host/Vst2.h"
#include "params/ParameterTable.h"

namespace drel {

static_assert(std::atomic<double>::is_always_lock_free, "the sample rate is shared without a lock");

// Texts built for the host are made in buffers of this size (at most 63 bytes).
constexpr size_t kTextBufferSize = 64;

// Writes value into a text buffer of kTextBufferSize bytes, cut at a character boundary.
void writeDisplayText(char* text, std::string_view value);

struct ChunkView {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

class Plugin {
public:
  Plugin() = default;
  virtual ~Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Operations a concrete plug-in implements. prepare sizes what depends on the sample rate and
  // answers false when it could not (a failed allocation); it never throws.
  virtual bool prepare(double /*sampleRate*/, int32_t /*maxBlockSize*/) { return true; }
  virtual void reset() {}
  virtual void process(const ProcessContext& context) = 0;
  virtual void parameterChanged(int32_t /*index*/, float /*plain*/) {}
  virtual void writeState(std::vector<uint8_t>& /*out*/) {}
  virtual void readState(const uint8_t* /*bytes*/, size_t /*size*/) {}
  // Writes the value text of a parameter into text (kTextBufferSize bytes); false when not handled.
  virtual bool getParameterDisplay(int32_t /*index*/, char* /*text*/, float /*plain*/) { return false; }

  // The audio-block wrapper behind processReplacing.
  void processBlock(float** inputs, float** outputs, int32_t numSamples);

  void setProgram(int32_t index);
  // A new sample rate, prepared for before the next block; a rate that is not a finite number
  // above 0 is ignored, and an unchanged one keeps what was prepared.
  void setSampleRate(double rate);
  // The value text of a parameter (kTextBufferSize bytes); empty for an index outside the table.
  void displayText(int32_t index, char* text);
  // Stores a plain value as a host write does and tells the plug-in (parameterChanged), unlike
  // ParameterTable::setPlain, which only changes the cell.
  void setPlain(int32_t index, float plainValue);
  void resume();
  void queueEvents(const vst::VstEvents* events);

  ChunkView getChunk();
  bool setChunk(const void* bytes, size_t size);

  // Stores a normalized value and tells the plug-in its plain value.
  void storeNormalized(int32_t index, float normalized);

  vst::AEffect* effect = nullptr;
  vst::HostCallback host = nullptr;
  const char* name = "";
  const char* vendor = "";
  int32_t uniqueId = 0;
  int32_t version = 0;
  bool isSynth = false;
  int32_t numInputs = 2;
  int32_t numOutputs = 2;
  bool receivesMidi = false;
  bool sendsMidi = false;
  int32_t initialDelay = 0;
  int32_t tailSize = 0;
  ParameterTable parameters;
  std::vector<Program> programs;
  std::atomic<int32_t> currentProgram{0};
  std::atomic<double> sampleRate{44100.0};
  std::atomic<int32_t> blockSize{128};
  std::atomic<bool> prepared{false};
  // prepare failed: blocks are not prepared again until the rate changes or the host resumes.
  std::atomic<bool> preparationFailed{false};
  std::atomic<bool> resetPending{false};
  std::vector<uint8_t> chunkBuffer;
  // Held by program selection and chunk restore while they write their values, and by any other
  // writer of a whole state beside the host (Frizzet's library worker while it loads a program or
  // randomizes), so two such writes never interleave: the later one wins whole. Never taken on
  // the audio path.
  std::mutex stateWriteMutex;
  MidiQueue midiIn;
  MidiQueue midiOut;

private:
  void prepareNow(int32_t maxBlockSize);
  void sendOutgoingMidi();

  // Filled from midiOut just before it is sent to the host.
  std::array<vst::VstMidiEvent, kMidiQueueCapacity> outgoingEvents{};
  struct OutgoingList {
    int32_t numEvents;
    intptr_t reserved;
    vst::VstEvent* events[kMidiQueueCapacity];
  } outgoingList{};
};

}  // namespace drel
