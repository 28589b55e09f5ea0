#pragma once
// A plug-in as the tool's commands see it, whatever its format: its identity, parameters with
// their value texts (as normalized values 0..1), programs, state, the host's transport and MIDI,
// and audio in blocks. Vst2Plugin and Lv2Plugin are its two implementations.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vsthost/VstHost.h"

namespace fz::tool {

struct HostSetup;

// One of an LV2 plug-in's ports as info lists it: "audio input", "control output", "atom input
// (time:Position, MIDI)".
struct PortSummary {
  uint32_t index = 0;
  std::string symbol;
  std::string kind;
};
struct StateOptions;

class HostedPlugin {
 public:
  virtual ~HostedPlugin() = default;

  // Identity: the name, vendor and product (an LV2 plug-in's URI), the unique ID and versions
  // (0 where the format has none).
  virtual std::string effectName() = 0;
  virtual std::string vendorString() = 0;
  virtual std::string productString() = 0;
  virtual int32_t uniqueId() const = 0;
  virtual int32_t version() const = 0;
  virtual int32_t vendorVersion() = 0;
  virtual int32_t numInputs() const = 0;
  virtual int32_t numOutputs() const = 0;
  // Every port, where the format has ports of its own kinds (LV2); empty otherwise.
  virtual std::vector<PortSummary> portList() const = 0;
  // Whether this is Frizzet with its full parameter list, whose table, pattern and texts the
  // tool knows.
  virtual bool isFrizzet() const = 0;
  // "VST 2" or "LV2", for messages.
  virtual const char* formatName() const = 0;

  // The sample rate and block size, set once before anything else; for Frizzet's VST 2 edition
  // also the wait until its library worker has made its first passes.
  virtual void prepare(double sampleRate, int32_t blockSize) = 0;
  virtual void resume() = 0;
  virtual void suspend() = 0;

  virtual int32_t numParams() const = 0;
  virtual std::string parameterName(int32_t index) = 0;
  // Frizzet's parameter id, or an LV2 port's symbol; empty where there is none.
  virtual std::string parameterId(int32_t index) = 0;
  virtual std::string parameterLabel(int32_t index) = 0;
  virtual std::string parameterDisplay(int32_t index) = 0;
  virtual float getParameter(int32_t index) = 0;
  virtual void setParameter(int32_t index, float normalized) = 0;
  // The plug-in's own reading of a value text; false when it reads none or refuses it.
  virtual bool setParameterFromText(int32_t index, const std::string& text) = 0;
  virtual bool isAutomatable(int32_t index) = 0;
  // A parameter with two states, for plug-ins whose choices the tool does not know otherwise.
  virtual bool isSwitch(int32_t index) = 0;
  // The names of a parameter's values where the plug-in lists them (the scale points of an LV2
  // enumeration), in order; empty otherwise.
  virtual std::vector<std::string> choices(int32_t index) = 0;

  // Programs (an LV2 plug-in's presets), counted from 0 here.
  virtual int32_t numPrograms() const = 0;
  virtual void setProgram(int32_t index) = 0;
  virtual int32_t getProgram() = 0;
  virtual std::string programName() = 0;
  // The name of a program; empty where the plug-in does not answer for one it has not selected.
  virtual std::string programNameIndexed(int32_t index) = 0;
  // What a fresh instance of the format plays when no program is asked for: a VST 2 host selects
  // the first program, an LV2 plug-in plays the defaults of its ports.
  virtual void selectDefaultProgram() = 0;
  // Whether its state is an opaque chunk rather than its parameter values.
  virtual bool programsAreChunks() const = 0;

  // Loads the preset the options name (read by readStateFiles before the plug-in was loaded);
  // throws BadInput when it does not exist, belongs to another plug-in or is refused. Returns its
  // name, or an empty text when it has none.
  virtual std::string applyPreset(const StateOptions& options) = 0;
  // The current state as a preset file of the format (presetFileExtension) under that name.
  virtual std::vector<uint8_t> presetFileBytes(const std::string& name) = 0;
  virtual const char* presetFileExtension() const = 0;
  // Loads a program of Frizzet's preset library through Bank and Program (LibrarySelection.h);
  // throws BadInput where the format cannot. Returns the program's name.
  virtual std::string loadLibraryProgram(const std::string& bank, int32_t program) = 0;

  // The tail the plug-in reports, in frames; 0 for none.
  virtual int64_t tailFrames() = 0;
  // Waits until the work the plug-in handed to a thread of its own or to the host's worker is
  // done; false on time-out.
  virtual bool waitForBackgroundWork() = 0;

  // The transport of the next block: position, tempo, time signature and whether it plays. While
  // it plays, the position moves on with every block.
  virtual void startTransport(const HostSetup& host, double sampleRate) = 0;
  // MIDI for the next block, at their delta frames.
  virtual void sendMidi(const std::vector<vsthost::MidiMessage>& messages) = 0;
  // One block of a stereo signal, out of place; a plug-in with one input hears the left channel,
  // one with a single output writes it to both.
  virtual void processStereoBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                  int32_t frames) = 0;
  // One block on the caller's buffers, max(numInputs, 2) and max(numOutputs, 2) of them, for
  // measuring what the plug-in costs.
  virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
};

}  // namespace fz::tool
