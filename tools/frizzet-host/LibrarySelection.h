#pragma once
// Loads a program of Frizzet's preset library the way a user does in a host: through the Bank and
// Program parameters, then waiting until the worker has loaded it (the Loaded value moves on).

#include <chrono>
#include <cstdint>
#include <string>

namespace fz::vsthost {
class LoadedPlugin;
}

namespace fz::tool {

// The library is the one the plug-in finds (FZ_SK_PATH must name it before the plug-in is loaded);
// the tool scans it too, to find the bank by name. Throws BadInput for an unknown bank (naming
// the nearest) or a program it does not have, Failure when the worker loads nothing in time.
// The worker must have finished its first passes (waitForLibraryWorker). Returns the loaded
// program's name.
std::string loadLibraryProgram(vsthost::LoadedPlugin& plugin, const std::string& bankName, int32_t program,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace fz::tool
