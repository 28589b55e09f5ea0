#pragma once
// Frizzet's library work for a host that lends its threads (WorkThread::Host), as the background
// work a format boundary carries through its host's worker: the scan and the reading of a library
// program happen on a thread that may block, everything else on the audio thread. One program is
// read at a time, into the buffer kept here. A job's subject is the bank's position in the scanned
// library and the program's number.

#include <cstdint>
#include <memory>

#include "library/LibraryWork.h"
#include "plugin/BackgroundWork.h"

namespace fz {

class HostedLibrary final : public drel::BackgroundWork {
 public:
  HostedLibrary(WorkerLinks links, uint32_t randomSeed) : work(std::move(links), randomSeed) {}

  // The library scan.
  void start() noexcept override { work.scan(); }
  // Reads the program into the buffer and sets job.done when that succeeded.
  void run(drel::BackgroundJob& job) noexcept override;

  // A load when the Bank and Program selection changed since the last call (nothing before the
  // scan has finished; the first selection after it counts as applied).
  bool takeJob(drel::BackgroundJob& job) noexcept override;
  // Writes the program read last into the values.
  void apply() noexcept override { work.applyProgram(*buffer); }
  // Carries out the randomize triggers that are on.
  bool serve() noexcept override { return work.serveTriggers(); }
  // Step and Active follow the engine.
  void finishBlock() noexcept override { work.mirrorStep(); }

  const PresetLibrary* scannedLibrary() const { return work.scannedLibrary(); }

 private:
  LibraryWork work;
  std::unique_ptr<LoadedProgram> buffer = std::make_unique<LoadedProgram>();
};

}  // namespace fz
