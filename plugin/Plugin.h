#pragma once
// The framework base class: what every plug-in format needs of a plug-in (its parameters,
// programs, state chunk and audio blocks) and nothing of the effect itself or of a format.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "params/ParameterTable.h"
#include "params/Program.h"
#include "plugin/BackgroundWork.h"
#include "plugin/BlockHost.h"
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

// A state chunk read and checked whole, ready to be applied: the cell value of each entry that
// names a parameter, in the chunk's order, and the plug-in's own block (empty when it has none).
struct ParsedChunk {
  std::vector<std::pair<int32_t, float>> cells;  // parameter index, normalized value
  std::vector<uint8_t> ownBlock;
};

// What a plug-in says about itself; set by the concrete plug-in's constructor, read by the
// boundaries.
struct PluginIdentity {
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
};

// Threads: the host's control thread calls the selection, rate, resume, chunk and text
// operations; the host's audio thread calls runBlock and queueMidi (one after the other, never
// at once) and may write parameter values; a plug-in's own thread may write values too. Value
// cells are atomic and may be written by any of them.
class Plugin {
 public:
  Plugin() = default;
  virtual ~Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // One audio block (audio thread), for a context that holds the buffers (and the host's time
  // information, unless host gives it): flush-to-zero for the whole call, the one place it is set,
  // preparation when needed, a pending reset, the queued MIDI sorted into the block, the host's
  // time, outputs that are not processed in place cleared, process, and the MIDI it produced
  // passed to the host.
  void runBlock(ProcessContext& context, BlockHost* host = nullptr) noexcept;
  // Queues an incoming MIDI event for the next block (audio thread); false when the queue is full.
  bool queueMidi(const MidiEvent& event) noexcept;

  // Control thread. Selects a program: its values are stored and a reset is asked for.
  void setProgram(int32_t index);
  int32_t currentProgramIndex() const { return currentProgram.load(std::memory_order_relaxed); }
  const std::vector<Program>& programList() const { return programs; }
  // A new sample rate, prepared for before the next block; a rate that is not a finite number
  // above 0 is ignored, and an unchanged one keeps what was prepared.
  void setSampleRate(double rate);
  double currentSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
  // The largest block the host announces; it plays no part in preparing.
  void setMaxBlockSize(int32_t frames) { blockSize.store(frames, std::memory_order_relaxed); }
  int32_t maxBlockSize() const { return blockSize.load(std::memory_order_relaxed); }
  // The host starts processing: prepare when the rate is new (or the last attempt failed), then
  // reset.
  void resume();
  bool isPrepared() const { return prepared.load(std::memory_order_relaxed); }
  // Takes the reset that program selection and chunk restore ask for; true when one was pending.
  bool takePendingReset() { return resetPending.exchange(false, std::memory_order_acq_rel); }

  // The value text of a parameter (kTextBufferSize bytes); empty for an index outside the table.
  void displayText(int32_t index, char* text);
  // The text the parameter shows at a plain value, for a format that asks for the text of any
  // value; the cell is not changed.
  void displayTextOf(int32_t index, float plain, char* text);
  // The plain value a value text names (the rule of setFromText), nothing changed; none for a text
  // that names no value or an index outside the table.
  std::optional<float> plainFromText(int32_t index, std::string_view text);
  // Reads a value text (params/ValueFromText.h) and stores its value as setPlain does; false, with
  // nothing changed, for a text that names no value or an index outside the table.
  bool setFromText(int32_t index, std::string_view text);
  // Stores a plain value as a host write does and tells the plug-in (parameterChanged), unlike
  // ParameterTable::setPlain, which only changes the cell.
  void setPlain(int32_t index, float plainValue);
  // Stores a normalized value and tells the plug-in its plain value.
  void storeNormalized(int32_t index, float normalized);

  // The whole state; the view stays valid until the next call (control thread).
  ChunkView getChunk();
  // Restores a state; false, with nothing changed, when the bytes are no state chunk.
  bool setChunk(const void* bytes, size_t size);
  // setChunk in two steps, for a boundary that reads a state on one thread and swaps it in on the
  // audio thread. parseChunk reads and checks the bytes without changing anything (any thread; it
  // allocates); false when they are no state chunk. applyChunk stores the values and the own block
  // and asks for a reset, allocating nothing (as long as readState allocates nothing): on the audio
  // thread, or on another one while no block runs.
  bool parseChunk(const void* bytes, size_t size, ParsedChunk& parsed) const;
  void applyChunk(const ParsedChunk& parsed);

  const PluginIdentity& identity() const { return description; }

  // The background work for the host's threads to run; null when the plug-in runs its own (it
  // was made with WorkThread::Own) or has none.
  virtual BackgroundWork* backgroundWork() noexcept { return nullptr; }

  // The parameters and their value cells, shared by every thread (the cells are atomic).
  fz::ParameterTable parameters;

 protected:
  // Operations a concrete plug-in implements. prepare sizes what depends on the sample rate and
  // answers false when it could not (a failed allocation); it never throws. reset and process run
  // on the audio thread (reset also at resume, on the control thread) and never allocate.
  virtual bool prepare(double /*sampleRate*/, int32_t /*maxBlockSize*/) { return true; }
  virtual void reset() noexcept {}
  virtual void process(const ProcessContext& context) noexcept = 0;
  // How many of the first outputs process writes whole on every call: the block does not clear
  // those before it.
  virtual int32_t outputsWrittenByProcess() const noexcept { return 0; }
  // Called after every value stored through this class, with the value's plain value.
  virtual void parameterChanged(int32_t /*index*/, float /*plain*/) {}
  // The plug-in's own block of the state chunk. readState runs where applyChunk runs, which may be
  // the audio thread.
  virtual void writeState(std::vector<uint8_t>& /*out*/) {}
  virtual void readState(const uint8_t* /*bytes*/, size_t /*size*/) {}
  // Writes the value text of a parameter into text (kTextBufferSize bytes); false when not handled.
  virtual bool getParameterDisplay(int32_t /*index*/, char* /*text*/, float /*plain*/) { return false; }

  PluginIdentity description;
  std::vector<Program> programs;
  // Held by program selection and chunk restore while they write their values, and by any other
  // writer of a whole state beside the host (Frizzet's library worker while it applies a program
  // or randomizes), so two such writes never interleave: the later one wins whole. Never taken on
  // the audio path, nor held while a file is read.
  std::mutex stateWriteMutex;
  // Moves on with every whole state written: a program selected, a chunk applied, and whatever a
  // concrete plug-in writes whole itself (Frizzet's library programs). A writer that prepared its
  // state without the lock applies it only if the generation is still the one it started from.
  // Changed while stateWriteMutex is held, or on the audio thread by a boundary that applies
  // chunks there (it takes no lock).
  std::atomic<uint32_t> stateGeneration{0};
  // What process produced for the host, in the block's order.
  MidiQueue midiOut;

 private:
  void prepareNow(int32_t maxBlockSize);

  std::atomic<int32_t> currentProgram{0};
  std::atomic<double> sampleRate{44100.0};
  std::atomic<int32_t> blockSize{128};
  std::atomic<bool> prepared{false};
  // prepare failed: blocks are not prepared again until the rate changes or the host resumes.
  std::atomic<bool> preparationFailed{false};
  std::atomic<bool> resetPending{false};
  std::vector<uint8_t> chunkBuffer;
  MidiQueue midiIn;

  friend class PluginInspector;  // tests look at the MIDI queue
};

}  // namespace drel
