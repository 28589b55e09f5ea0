#include "library/LibraryWorker.h"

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
  work->scan();
  if (stopSignal.requested()) return;
  do {
    work->runPass();
  } while (!stopSignal.pauseUnlessStopped(kPassInterval));
}
