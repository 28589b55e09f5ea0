#pragma once
// The plug-in's background thread. It scans the preset library once, then makes a pass every
// 12 ms until it is stopped: it loads the library program chosen with Bank and Program when that
// choice changes, carries out the randomize triggers and mirrors the engine's step into the Step
// and Active status values.

#include <memory>
#include <thread>

#include "library/LibraryWork.h"
#include "library/StopSignal.h"
#include "library/WorkerLinks.h"

namespace fz {

class LibraryWorker {
 public:
  LibraryWorker() = default;
  ~LibraryWorker() { stop(); }
  LibraryWorker(const LibraryWorker&) = delete;
  LibraryWorker& operator=(const LibraryWorker&) = delete;

  // Starts the thread; throws std::system_error when it cannot be created. Called once.
  void start(WorkerLinks links);
  // Asks the thread to stop and joins it: a scan or a file read in progress ends at its next
  // folder entry, file or chunk of 16 KB; a file already read is still parsed (a few ms for a
  // real bank, at most a few hundred for the largest file read). Safe to call more than once.
  void stop();

  // The scanned library; null until the scan has finished. It never changes afterwards.
  const PresetLibrary* scannedLibrary() const;

 private:
  void run();

  std::unique_ptr<LibraryWork> work;
  StopSignal stopSignal;
  std::thread thread;
};

}  // namespace fz
