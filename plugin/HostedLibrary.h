#pragma once
// Frizzet's library work for a host that lends its threads (LibraryThread::Host), in terms a
// format boundary can carry through its host's worker: the scan and the reading of a library
// program happen on a thread that may block, everything else on the audio thread. One program
// is read at a time, into the buffer kept here: the audio thread asks for the next load only
// once it has applied or dropped the last one.

#include <cstdint>
#include <memory>

#include "library/LibraryWork.h"

// A load as plain data, for a host to copy between threads.
struct LibraryLoad {
  int32_t bank = -1;  // position in the scanned library
  int32_t program = 1;
  bool read = false;  // the program is in the buffer
};

class HostedLibrary {
 public:
  HostedLibrary(WorkerLinks links, uint32_t randomSeed) : work(std::move(links), randomSeed) {}

  // The host's worker thread; neither throws.
  void scan() noexcept { work.scan(); }
  // Reads the program into the buffer and sets load.read when that succeeded.
  void read(LibraryLoad& load) noexcept;

  // The audio thread. A load when the Bank and Program selection changed since the last call
  // (nothing before the scan has finished; the first selection after it counts as applied).
  bool takeLoad(LibraryLoad& load) noexcept;
  // Writes the program read last into the values.
  void applyRead() noexcept;
  // Carries out the randomize triggers that are on; true when one was.
  bool serveTriggers() noexcept { return work.serveTriggers(); }
  // Step and Active follow the engine.
  void mirrorStep() noexcept { work.mirrorStep(); }

  const PresetLibrary* scannedLibrary() const { return work.scannedLibrary(); }

 private:
  LibraryWork work;
  std::unique_ptr<LoadedProgram> buffer = std::make_unique<LoadedProgram>();
};
