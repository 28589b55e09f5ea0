#pragma once
// A small VST 3 host for tests and tools: loads a bundle's library (or a library file) with
// dlopen, makes the first audio effect class of its factory, and drives it as a host does, with
// the calls of tools/vsthost's VST 2 host, so that a scene written for one drives either.
//
// It hosts single-component plug-ins: a component that is not its own edit controller (one that
// names a separate controller class) is refused with a reason, since the values this host sets
// and reads go through the controller the component itself is.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/vst3host/HostObjects.h"
#include "tools/vsthost/VstHost.h"
#include "vst3/Vst3.h"

namespace fz::vst3host {

using Transport = vsthost::Transport;
using MidiMessage = vsthost::MidiMessage;

// The library file a path names: the path itself, or for a bundle folder the library in its
// folder for this processor.
std::string libraryOfBundle(const std::string& path);

struct ParameterDescription {
  drel::vst3::ParamID id = 0;
  std::string title;
  std::string shortTitle;
  std::string units;
  int32_t stepCount = 0;
  double defaultNormalized = 0.0;
  int32_t flags = 0;
};

class LoadedPlugin {
 public:
  static std::unique_ptr<LoadedPlugin> load(const std::string& path, std::string* error = nullptr);
  ~LoadedPlugin();  // inactive, terminated, released, ModuleExit, dlclose
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  // Set up (rate and largest block), activated and processing.
  void start(double sampleRate, int32_t blockSize);
  void setSampleRate(double sampleRate);
  void setBlockSize(int32_t blockSize);
  void resume();
  void suspend();

  std::string className() const { return name; }
  std::string vendor() const { return vendorName; }
  const uint8_t* classId() const { return cid; }
  std::string subCategories() const { return categories; }

  // The parameters as the controller lists them; values by ID.
  const std::vector<ParameterDescription>& parameters() const { return parameterList; }
  int32_t numParams() const { return static_cast<int32_t>(parameterList.size()); }
  std::string parameterDisplay(drel::vst3::ParamID id);
  std::string parameterText(drel::vst3::ParamID id, double normalized);
  bool valueOfText(drel::vst3::ParamID id, const std::string& text, double& normalized);
  float getParameter(drel::vst3::ParamID id);
  // As a host does between blocks: the controller's value, and a point for the processor that a
  // block without audio delivers at once (so the value holds before the next block, as a VST 2
  // host's setParameter does).
  void setParameter(drel::vst3::ParamID id, float value);
  // A point at a sample offset of the next block alone, as automation inside a block.
  void automate(drel::vst3::ParamID id, int32_t offset, double value);
  void setBypass(bool on);

  int32_t numPrograms();
  std::string programName(int32_t index);
  // Through the program-change parameter, as hosts choose a program: on the controller, and to the
  // processor in a block without audio.
  void setProgram(int32_t index);

  std::vector<uint8_t> getChunk();
  bool setChunk(const std::vector<uint8_t>& bytes);

  // Notes for the next block (note on and off only, at their frames).
  void sendMidi(const std::vector<MidiMessage>& messages);

  // One block on the given stereo buffers; afterwards the transport advances by frames.
  void process(float** inputs, float** outputs, int32_t frames);
  // A block with no audio, which carries parameter changes alone.
  void flushParameters();

  drel::vst3::IComponent* component() const { return componentPart; }
  drel::vst3::IAudioProcessor* processor() const { return processorPart; }
  drel::vst3::IEditController* controller() const { return controllerPart; }
  drel::vst3::IUnitInfo* unitInfo() const { return unitPart; }

  Transport transport;
  ComponentHandler handler;
  // The values the plug-in reported as output changes, by parameter ID (the last of each).
  std::map<drel::vst3::ParamID, double> reported;
  // What the last process call answered.
  drel::vst3::tresult lastProcessResult = drel::vst3::kResultOk;

 private:
  LoadedPlugin() = default;
  bool open(const std::string& library, std::string* error);
  void setup();
  void runProcess(float** inputs, float** outputs, int32_t frames);
  drel::vst3::ParamID flaggedParameter(int32_t flag) const;

  void* library = nullptr;
  drel::vst3::IPluginFactory* factory = nullptr;
  drel::vst3::IComponent* componentPart = nullptr;
  drel::vst3::IAudioProcessor* processorPart = nullptr;
  drel::vst3::IEditController* controllerPart = nullptr;
  drel::vst3::IUnitInfo* unitPart = nullptr;
  std::string name;
  std::string vendorName;
  std::string categories;
  uint8_t cid[16] = {};
  std::vector<ParameterDescription> parameterList;

  double rate = 44100.0;
  int32_t largestBlock = 4096;
  bool active = false;
  ParamChanges inputChanges;
  ParamChanges outputChanges;
  EventList events;
  drel::vst3::ProcessContext context{};
};

// Frizzet's library worker, as vsthost::waitForLibraryWorker waits for it.
bool waitForLibraryWorker(LoadedPlugin& plugin);

}  // namespace fz::vst3host
