#pragma once
// The concrete plug-in: the engine, the per-block plain values, the preset library, the current
// program name and the library's work, on a thread of its own or on threads its host lends it.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "library/LibraryWorker.h"
#include "library/SharedName.h"
#include "params/ParameterLayout.h"
#include "plugin/HostedLibrary.h"
#include "plugin/Log.h"
#include "plugin/Plugin.h"

namespace fz {

class Engine;

// Frames of a block processed when the host gives a single output buffer.
constexpr int32_t kSingleOutputFrames = 8192;

// Threads: the host's threads reach it through drel::Plugin; the library's work (its thread
// started last in construction and stopped first in destruction) writes values, the current
// name and reads the engine's step through the links it is given.
class Frizzet final : public drel::Plugin {
 public:
  // The library's work runs on the plug-in's own worker thread, or, for WorkThread::Host, where
  // the host runs backgroundWork: the scan and the reading of files on a thread that may block,
  // the rest on its audio thread.
  // Its messages (the library's summary line) go to messages.
  explicit Frizzet(drel::WorkThread libraryThread = drel::WorkThread::Own, drel::LogSink messages = {});
  ~Frizzet() override;

  // The name of the current program or preset: shown by the Loaded parameter, kept in the state
  // chunk, replaced by library loads, random scenes and restored states. Read by any thread;
  // written by one at a time (setCurrentName holds stateWriteMutex).
  std::string copyCurrentName() const;
  void setCurrentName(const std::string& newName);

  // The library's work for the host to run; null when the plug-in runs it on its own thread.
  drel::BackgroundWork* backgroundWork() noexcept override { return hosted.get(); }

 private:
  bool prepare(double sampleRate, int32_t maxBlockSize) override;
  void reset() noexcept override;
  void process(const drel::ProcessContext& context) noexcept override;
  // Both channels get their input (or silence) on every path of process, before the engine runs.
  int32_t outputsWrittenByProcess() const noexcept override { return 2; }
  void writeState(std::vector<uint8_t>& out) override;
  void readState(const uint8_t* bytes, size_t size) override;
  bool getParameterDisplay(int32_t index, char* text, float plain) override;
  WorkerLinks libraryLinks();
  const PresetLibrary* scannedLibrary() const;

  const drel::LogSink messages;
  std::unique_ptr<Engine> engine;
  // The engine's buffers are sized for the sample rate; while not (a failed allocation), blocks
  // pass their input through.
  std::atomic<bool> engineReady{false};
  // The plain value of every parameter, taken from the cells at the start of each block (audio
  // thread only).
  std::array<float, kParameterCount> plainValues{};
  // Set by construction and by a restored own block; the worker then takes the current Bank and
  // Program selection as applied instead of loading it.
  std::atomic<bool> skipReload{true};
  SharedName currentName{"Frizzet"};
  // One of them runs the library's work. The worker is started last in construction and stopped
  // first in destruction: it uses the engine, the value cells and the current name.
  std::unique_ptr<HostedLibrary> hosted;
  LibraryWorker worker;
  // The right channel of a single-output host is processed here and thrown away. One instance
  // never processes on two threads at once, so one buffer per instance suffices.
  std::array<float, kSingleOutputFrames> singleOutputScratch{};

  friend class FrizzetInspector;  // tests look inside
};

}  // namespace fz
