#pragma once
// Frizzet's library worker seen from a host: a plug-in that changes Bank or Program must first
// let the worker finish its scan and the first passes, which take the current selection as
// applied (a change made before then loads nothing).

#include <chrono>

#include "tools/vsthost/VstHost.h"

namespace fz::vsthost {

// Waits until the Bank text no longer reads "scanning..." and the worker has made two passes
// since. A pass is seen through the Active status value, which the worker puts right in every
// pass: the wait writes a value the worker never writes and watches it change. False on time-out.
bool waitForLibraryWorker(LoadedPlugin& plugin, std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace fz::vsthost
