#include "library/LibraryWork.h"

#include <time.h>

#include <utility>

#include "engine/devices/Random.h"
#include "library/LibraryScan.h"

namespace fz {

LibraryWork::LibraryWork(WorkerLinks workerLinks, uint32_t randomSeed)
    : links(std::move(workerLinks)), pass(links, library, randomSeed) {}

void LibraryWork::scan(const StopSignal* stop) noexcept {
  try {
    scanLibrary(library, stop);
  } catch (...) {
    library.banks.clear();
    library.programCount = 0;
  }
  libraryScanned.store(true, std::memory_order_release);
  if (stop != nullptr && stop->requested()) return;
  try {
    if (links.report) links.report(librarySummary(library));
  } catch (...) {
    // Out of memory for the line: the library stands without it.
  }
}

const PresetLibrary* LibraryWork::scannedLibrary() const {
  return libraryScanned.load(std::memory_order_acquire) ? &library : nullptr;
}

std::optional<LoadRequest> LibraryWork::takeSelection() {
  if (scannedLibrary() == nullptr) return std::nullopt;
  return pass.takeSelection();
}

std::string librarySummary(const PresetLibrary& library) {
  return "Frizzet: Skitter library " + (library.root.empty() ? std::string("not found") : library.root) + " (" +
         std::to_string(library.banks.size()) + " banks, " + std::to_string(library.programCount) + " programs)";
}

uint32_t workerRandomSeed(uint64_t nanoseconds) {
  uint32_t s = static_cast<uint32_t>(nanoseconds) * 0x9E3779B1u + 0x9E3779B9u;
  if (s == 0u || s == 1u) s = 1u;
  nextRandom(s);
  nextRandom(s);
  return s;
}

uint32_t clockRandomSeed() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return workerRandomSeed(static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec));
}

}  // namespace fz
