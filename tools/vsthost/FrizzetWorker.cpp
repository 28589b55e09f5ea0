#include "tools/vsthost/FrizzetWorker.h"

#include "tools/vsthost/FrizzetWorkerWait.h"

namespace fz::vsthost {

bool waitForLibraryWorker(LoadedPlugin& plugin, std::chrono::milliseconds timeout) {
  return waitForWorkerPasses(plugin, timeout);
}

}  // namespace fz::vsthost
