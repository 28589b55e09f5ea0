#include "library/LibraryWorker.h"

namespace fz {

namespace {

constexpr int64_t kPassInterval = 12000000;  // ns

}  // namespace

void LibraryWorker::start(WorkerLinks workerLinks) {
  work = std::make_unique<LibraryWork>(std::move(workerLinks), clockRandomSeed());
  thread = std::thread(&LibraryWorker::run, this);
}

void LibraryWorker::stop() {
  stopSignal.request();
  if (thread.joinable()) thread.join();
}

const PresetLibrary* LibraryWorker::scannedLibrary() const { return work ? work->scannedLibrary() : nullptr; }

void LibraryWorker::run() {
  work->scan(&stopSignal);
  if (stopSignal.requested()) return;
  do {
    // Nothing may leave the thread (that would end the host): a pass that fails (out of memory
    // while reading a file) applies nothing, and the next one runs as usual.
    try {
      work->runPass(&stopSignal);
    } catch (...) {
    }
  } while (!stopSignal.pauseUnlessStopped(kPassInterval));
}

}  // namespace fz
