#pragma once
// The concrete plug-in: the engine, the per-block plain values, the preset library, the current
// program name and the library worker thread.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "library/LibraryWorker.h"
#include "params/ParameterLayout.h"
#include "plugin/Plugin.h"

class Engine;

// Frames of a block processed when the host gives a single output buffer.
constexpr int32_t kSingleOutputFrames = 8192;

// Threads: the host's threads reach it through drel::Plugin; the library worker (started last
// in construction, stopped first in destruction) writes values, the current name and reads the
// engine's step through the links it is given.
class Frizzet final : public drel::Plugin {
 public:
  Frizzet();
  ~Frizzet() override;

  // The name of the current program or preset: shown by the Loaded parameter, kept in the state
  // chunk, replaced by library loads and random scenes. Any thread; guarded by its own mutex.
  std::string copyCurrentName() const;
  void setCurrentName(const std::string& newName);

 private:
  bool prepare(double sampleRate, int32_t maxBlockSize) override;
  void reset() noexcept override;
  void process(const drel::ProcessContext& context) noexcept override;
  void writeState(std::vector<uint8_t>& out) override;
  void readState(const uint8_t* bytes, size_t size) override;
  bool getParameterDisplay(int32_t index, char* text, float plain) override;
  void startLibraryWorker();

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
  mutable std::mutex nameMutex;
  std::string currentName = "Frizzet";
  // Started last in construction and stopped first in destruction: it uses the engine, the
  // value cells and the current name.
  LibraryWorker worker;
  // The right channel of a single-output host is processed here and thrown away. One instance
  // never processes on two threads at once, so one buffer per instance suffices.
  std::array<float, kSingleOutputFrames> singleOutputScratch{};

  friend class FrizzetInspector;  // tests look inside
};
