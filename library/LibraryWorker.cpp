#include "library/LibraryWorker.h"

#include <chrono>
#include <functional>
#include <thread>

#include "host/Frizzet.h"

namespace {

constexpr std::chrono::milliseconds kPassInterval{12};

}  // namespace

void runLibraryWorker(Frizzet& plugin) {
  while (!plugin.stopRequested.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(kPassInterval);
  }
}

void Frizzet::startLibraryWorker() { worker = std::thread(runLibraryWorker, std::ref(*this)); }
