#pragma once
// The plug-in's background thread. It scans the preset library once, then makes a pass every
// 12 ms until it is stopped: it loads the library program chosen with Bank and Program when that
// choice changes, carries out the randomize triggers and mirrors the engine's step into the Step
// and Active status values.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "library/PresetLibrary.h"
#include "library/StopSignal.h"
#include "params/ParameterValues.h"

// What the worker may touch of its plug-in; everything else stays out of its reach.
struct WorkerLinks {
  ParameterValues values;                          // the value cells, written as a host would write them
  const std::atomic<int32_t>& engineStep;          // the step being played, -1 when none
  std::mutex& nameMutex;                           // guards currentName
  std::string& currentName;                        // the name of the current program
  std::atomic<bool>& skipReload;                   // set: take the current selection as applied
  std::mutex& stateWriteMutex;                     // held while a load or a randomizer writes its values
  std::function<void(const std::string&)> report;  // writes the scan's summary line
};

class LibraryWorker {
 public:
  LibraryWorker() = default;
  ~LibraryWorker() { stop(); }
  LibraryWorker(const LibraryWorker&) = delete;
  LibraryWorker& operator=(const LibraryWorker&) = delete;

  // Starts the thread; throws std::system_error when it cannot be created. Called once.
  void start(WorkerLinks links);
  // Asks the thread to stop and joins it: waits for a scan still running, then for at most the
  // pass in progress. Safe to call more than once.
  void stop();

  // The scanned library; null until the scan has finished. It never changes afterwards.
  const PresetLibrary* scannedLibrary() const;

 private:
  void run();

  std::unique_ptr<WorkerLinks> links;
  PresetLibrary library;
  std::atomic<bool> libraryScanned{false};
  StopSignal stopSignal;
  std::thread thread;
};

// The summary line of a finished scan.
std::string librarySummary(const PresetLibrary& library);
// The worker's first generator state from a monotonic clock reading in nanoseconds.
uint32_t workerRandomSeed(uint64_t nanoseconds);
