#pragma once
// The library worker's work without a thread of its own, for a host that lends its threads: the
// scan on a thread that may block, and the stages of the worker's passes (WorkerPass) on
// whichever thread the host runs them. The library is read by those stages and by the value texts
// only once the scan has finished; it never changes afterwards.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "library/LibraryProgram.h"
#include "library/PresetLibrary.h"
#include "library/WorkerLinks.h"
#include "library/WorkerPass.h"

namespace fz {

class LibraryWork {
 public:
  LibraryWork(WorkerLinks links, uint32_t randomSeed);
  LibraryWork(const LibraryWork&) = delete;
  LibraryWork& operator=(const LibraryWork&) = delete;

  // Scans the library and reports the summary line. Called once, on a thread that may block. A stop
  // request ends the scan early and leaves the line unwritten. Throws nothing: a scan that fails
  // (out of memory) leaves a library without banks.
  void scan(const StopSignal* stop = nullptr) noexcept;
  // The scanned library; null until the scan has finished.
  const PresetLibrary* scannedLibrary() const;

  // One whole pass, as the worker thread makes it (after the scan); a stop request ends a file read.
  void runPass(const StopSignal* stop) { pass.run(stop); }
  // The stages of a pass (WorkerPass). The selection asks for nothing until the scan has finished,
  // so the first selection after it still counts as the first.
  std::optional<LoadRequest> takeSelection();
  void applyProgram(const LoadedProgram& program) { pass.applyProgram(program); }
  bool serveTriggers() { return pass.serveTriggers(); }
  void mirrorStep() { pass.mirrorStep(); }
  const ParameterTable& table() const { return links.values.table(); }

 private:
  WorkerLinks links;
  PresetLibrary library;
  std::atomic<bool> libraryScanned{false};
  WorkerPass pass;
};

// The summary line of a finished scan.
std::string librarySummary(const PresetLibrary& library);
// The worker's first generator state from a monotonic clock reading in nanoseconds.
uint32_t workerRandomSeed(uint64_t nanoseconds);
// A first generator state from the monotonic clock.
uint32_t clockRandomSeed();

}  // namespace fz
