#include "library/LibraryWorker.h"

#include <time.h>

#include "engine/devices/Random.h"
#include "library/LibraryScan.h"
#include "library/WorkerPass.h"

namespace {

constexpr int64_t kPassInterval = 12000000;  // ns

uint64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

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

void LibraryWorker::start(WorkerLinks workerLinks) {
  links = std::make_unique<WorkerLinks>(std::move(workerLinks));
  thread = std::thread(&LibraryWorker::run, this);
}

void LibraryWorker::stop() {
  stopSignal.request();
  if (thread.joinable()) thread.join();
}

const PresetLibrary* LibraryWorker::scannedLibrary() const {
  return libraryScanned.load(std::memory_order_acquire) ? &library : nullptr;
}

void LibraryWorker::run() {
  scanLibrary(library);
  libraryScanned.store(true, std::memory_order_release);
  if (links->report) links->report(librarySummary(library));

  WorkerPass pass(*links, library, workerRandomSeed(monotonicNanoseconds()));
  if (stopSignal.requested()) return;
  do {
    pass.run();
  } while (!stopSignal.pauseUnlessStopped(kPassInterval));
}
