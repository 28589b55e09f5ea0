#pragma once
// The framework base class: what every plug-in format needs of a plug-in (its parameters,
// programs, state chunk and audio blocks) and nothing of the effect itself or of a format.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "params/ParameterTable.h"
#include "params/Program.h"
#include "plugin/MidiEvent.h"
#include "plugin/ProcessContext.h"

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

  // One audio block, for a context that holds the buffers and the host's time information:
  // flush-to-zero, preparation when needed, a pending reset, the queued MIDI sorted into the
  // block, outputs that are not processed in place cleared, then process.
  void runBlock(ProcessContext& context);
  // Queues an incoming MIDI event for the next block; false when the queue is full.
  bool queueMidi(const MidiEvent& event);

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

  ChunkView getChunk();
  bool setChunk(const void* bytes, size_t size);

  // Stores a normalized value and tells the plug-in its plain value.
  void storeNormalized(int32_t index, float normalized);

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
};

}  // namespace drel
