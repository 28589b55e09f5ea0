#include "plugin/Frizzet.h"

#include "engine/Engine.h"
#include "params/DeviceParameters.h"
#include "params/FactoryPrograms.h"
#include "plugin/FourCharCode.h"
#include "plugin/Log.h"
#include "plugin/PluginFactory.h"

std::unique_ptr<drel::Plugin> drel::createPlugin(WorkThread thread, LogSink messages) {
  return std::make_unique<fz::Frizzet>(thread, messages);
}

namespace fz {

Frizzet::Frizzet(drel::WorkThread libraryThread, drel::LogSink messageSink) : messages(messageSink) {
  description.name = "Frizzet";
  description.vendor = "MOSSGLADE";
  description.uniqueId = drel::fourCharCode('M', 'g', 'F', 'z');
  description.version = 1000;
  description.isSynth = false;
  description.numInputs = 2;
  description.numOutputs = 2;
  // An effect that takes MIDI: hosts route notes only to a plug-in that asks for them, and notes
  // start and stop the sequencer in the Gate and Latch trigger modes.
  description.receivesMidi = true;
  description.sendsMidi = false;
  description.initialDelay = 0;
  description.tailSize = 0;

  engine = std::make_unique<Engine>();
  buildParameterTable(parameters);
  if (parameters.count() != kParameterCount) {
    drel::logMessage(messages, "Frizzet: parameter count mismatch %d vs %d", parameters.count(), kParameterCount);
  }
  programs = buildFactoryPrograms(parameters);
  if (libraryThread == drel::WorkThread::Host) {
    hosted = std::make_unique<HostedLibrary>(libraryLinks(), clockRandomSeed());
  } else {
    worker.start(libraryLinks());
  }
}

Frizzet::~Frizzet() { worker.stop(); }

WorkerLinks Frizzet::libraryLinks() {
  return {ParameterValues(parameters, [this](int32_t index, float plain) { parameterChanged(index, plain); }),
          engine->currentStep,
          currentName,
          skipReload,
          stateWriteMutex,
          stateGeneration,
          [sink = messages](const std::string& line) { drel::logMessage(sink, "%s", line.c_str()); }};
}

const PresetLibrary* Frizzet::scannedLibrary() const {
  return hosted ? hosted->scannedLibrary() : worker.scannedLibrary();
}

bool Frizzet::prepare(double newSampleRate, int32_t /*maxBlockSize*/) {
  try {
    engine->prepare(newSampleRate);
    engineReady.store(true, std::memory_order_relaxed);
  } catch (const std::exception&) {
    // Out of memory: every buffer keeps its old size or none, so nothing reads beyond one.
    engineReady.store(false, std::memory_order_relaxed);
  }
  return engineReady.load(std::memory_order_relaxed);
}

void Frizzet::reset() noexcept { engine->reset(); }

std::string Frizzet::copyCurrentName() const { return currentName.load(); }

void Frizzet::setCurrentName(const std::string& newName) {
  const std::lock_guard<std::mutex> whole(stateWriteMutex);
  currentName.store(newName);
}

}  // namespace fz
