#include "tools/vsthost/FrizzetWorker.h"

#include "tools/vsthost/FrizzetWorkerWait.h"

namespace vsthost {

bool waitForLibraryWorker(LoadedPlugin& plugin, std::chrono::milliseconds timeout) {
  return waitForWorkerPasses(plugin, timeout);
}

}  // namespace vsthost
