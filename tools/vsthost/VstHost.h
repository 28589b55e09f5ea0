#pragma once
// A small VST 2 host for tests and tools: loads a plug-in's shared library with dlopen, answers
// its callbacks from a simulated transport and wraps the dispatcher calls a host makes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vst2/Vst2.h"

namespace fz::vsthost {

// The transport the host reports through audioMasterGetTime.
struct Transport {
  bool provideTimeInfo = true;  // false: answer the time request with null
  bool playing = false;
  bool recording = false;
  bool tempoValid = true;
  bool ppqValid = true;
  double tempo = 120.0;
  double ppqPos = 0.0;  // position of the next block's first sample, in beats
  double samplePos = 0.0;
  double sampleRate = 48000.0;
  int32_t timeSigNumerator = 4;
  int32_t timeSigDenominator = 4;
  bool advance = true;  // move the position on after every processed block while playing
};

// Start of the bar that holds the musical position, in quarter notes, as the host reports it.
double barStart(double ppqPos, int32_t numerator, int32_t denominator);

struct MidiMessage {
  int32_t deltaFrames = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

// How the host presents itself while the plug-in's entry runs.
struct LoadOptions {
  bool passCallback = true;       // false: call the entry with a null host callback
  intptr_t versionAnswer = 2400;  // the answer to audioMasterVersion
};

class LoadedPlugin {
 public:
  // Loads the library and calls its entry; null with a reason in error when that fails.
  static std::unique_ptr<LoadedPlugin> load(const std::string& path, std::string* error = nullptr,
                                            const LoadOptions& options = {});
  // The same for an entry point that is already in the process (a bridge to another format):
  // no library is opened or closed.
  using EntryProc = drel::vst2::AEffect* (*)(drel::vst2::HostCallback host);
  static std::unique_ptr<LoadedPlugin> fromEntry(EntryProc entry, const std::string& name, std::string* error = nullptr,
                                                 const LoadOptions& options = {});
  ~LoadedPlugin();  // effClose, then dlclose
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  drel::vst2::AEffect* effect() const { return effectRecord; }
  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

  // The usual start-up sequence: open, sample rate, block size, resume.
  void start(double sampleRate, int32_t blockSize);
  void setSampleRate(double sampleRate);
  void setBlockSize(int32_t blockSize);
  void resume();
  void suspend();

  std::string effectName();
  std::string vendorString();
  std::string productString();
  int32_t vendorVersion();
  int32_t uniqueId() const;
  int32_t version() const;
  int32_t numParams() const;
  int32_t numPrograms() const;
  int32_t numInputs() const;
  int32_t numOutputs() const;
  int32_t flags() const;
  bool programsAreChunks() const { return (flags() & drel::vst2::effFlagsProgramChunks) != 0; }

  std::string parameterName(int32_t index);
  std::string parameterLabel(int32_t index);
  std::string parameterDisplay(int32_t index);
  float getParameter(int32_t index);
  void setParameter(int32_t index, float value);
  bool setParameterFromText(int32_t index, const std::string& text);

  void setProgram(int32_t index);
  int32_t getProgram();
  std::string programName();
  std::string programNameIndexed(int32_t index);
  void setProgramName(const std::string& name);

  std::vector<uint8_t> getChunk(bool preset = false);
  bool setChunk(const std::vector<uint8_t>& bytes, bool preset = false);

  void sendMidi(const std::vector<MidiMessage>& messages);

  // processReplacing on the given buffers; afterwards the transport advances by frames.
  void process(float** inputs, float** outputs, int32_t frames);
  // One block of a stereo signal, out of place. Pins beyond the first two read silence and write
  // to scratch; the inputs are copied first, so the plug-in cannot change the caller's signal.
  void processStereoBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int32_t frames);
  // Processes a stereo signal (deinterleaved) in blocks of blockSize, out of place.
  void processStereo(const std::vector<float>& inLeft, const std::vector<float>& inRight, std::vector<float>& outLeft,
                     std::vector<float>& outRight, int32_t blockSize);

  Transport transport;
  // How often the plug-in called the host with each opcode.
  std::map<int32_t, int> hostCallCounts;

 private:
  LoadedPlugin() = default;
  static intptr_t hostCallback(drel::vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt);
  intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  void advanceTransport(int32_t frames);

  void* library = nullptr;
  drel::vst2::AEffect* effectRecord = nullptr;
  intptr_t versionAnswer = 2400;
  drel::vst2::VstTimeInfo timeInfo{};
  // The last events sent; a plug-in may read them until the next block has been processed.
  std::vector<drel::vst2::VstMidiEvent> midiEvents;
  std::vector<intptr_t> eventListStorage;
  // processStereoBlock's copies of the inputs and the spare pins.
  std::vector<std::vector<float>> pinScratch;
};

}  // namespace fz::vsthost
