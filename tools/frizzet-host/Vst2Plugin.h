#pragma once
// A VST 2 plug-in in the tool: the test host's LoadedPlugin behind the HostedPlugin interface,
// with preset files (.fxp, .fxb) and, for Frizzet, its library worker.

#include <memory>
#include <string>

#include "params/ParameterTable.h"
#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

class Vst2Plugin final : public HostedPlugin {
 public:
  // Loads the library and calls its entry; throws BadInput when it is not a VST 2 plug-in.
  explicit Vst2Plugin(const std::string& path);
  // A plug-in already in the VST 2 host (a VST 3 plug-in through its bridge among them).
  explicit Vst2Plugin(std::unique_ptr<vsthost::LoadedPlugin> loaded);

  std::string effectName() override { return plugin->effectName(); }
  std::string vendorString() override { return plugin->vendorString(); }
  std::string productString() override { return plugin->productString(); }
  int32_t uniqueId() const override { return plugin->uniqueId(); }
  int32_t version() const override { return plugin->version(); }
  int32_t vendorVersion() override { return plugin->vendorVersion(); }
  int32_t numInputs() const override { return plugin->numInputs(); }
  int32_t numOutputs() const override { return plugin->numOutputs(); }
  std::vector<PortSummary> portList() const override { return {}; }
  bool isFrizzet() const override;
  const char* formatName() const override { return "VST 2"; }

  void prepare(double sampleRate, int32_t blockSize) override;
  void resume() override { plugin->resume(); }
  void suspend() override { plugin->suspend(); }

  int32_t numParams() const override { return plugin->numParams(); }
  std::string parameterName(int32_t index) override { return plugin->parameterName(index); }
  std::string parameterId(int32_t index) override;
  std::string parameterLabel(int32_t index) override { return plugin->parameterLabel(index); }
  std::string parameterDisplay(int32_t index) override { return plugin->parameterDisplay(index); }
  float getParameter(int32_t index) override { return plugin->getParameter(index); }
  void setParameter(int32_t index, float normalized) override { plugin->setParameter(index, normalized); }
  bool setParameterFromText(int32_t index, const std::string& text) override {
    return plugin->setParameterFromText(index, text);
  }
  bool isAutomatable(int32_t index) override;
  bool isSwitch(int32_t index) override;
  std::vector<std::string> choices(int32_t) override { return {}; }

  int32_t numPrograms() const override { return plugin->numPrograms(); }
  void setProgram(int32_t index) override { plugin->setProgram(index); }
  int32_t getProgram() override { return plugin->getProgram(); }
  std::string programName() override { return plugin->programName(); }
  std::string programNameIndexed(int32_t index) override { return plugin->programNameIndexed(index); }
  void selectDefaultProgram() override;
  bool programsAreChunks() const override { return plugin->programsAreChunks(); }

  std::string applyPreset(const StateOptions& options) override;
  std::vector<uint8_t> presetFileBytes(const std::string& name) override;
  const char* presetFileExtension() const override { return ".fxp"; }
  std::string loadLibraryProgram(const std::string& bank, int32_t program) override;

  int64_t tailFrames() override;
  bool waitForBackgroundWork() override;

  void startTransport(const HostSetup& host, double sampleRate) override;
  void sendMidi(const std::vector<vsthost::MidiMessage>& messages) override { plugin->sendMidi(messages); }
  void processStereoBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                          int32_t frames) override {
    plugin->processStereoBlock(inLeft, inRight, outLeft, outRight, frames);
  }
  void process(float** inputs, float** outputs, int32_t frames) override { plugin->process(inputs, outputs, frames); }

 private:
  std::unique_ptr<vsthost::LoadedPlugin> plugin;
  ParameterTable frizzetTable;  // empty for other plug-ins
};

}  // namespace fz::tool
