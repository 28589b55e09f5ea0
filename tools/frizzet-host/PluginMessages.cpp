#include "tools/frizzet-host/PluginMessages.h"

namespace fz::tool {

// The GNU C library's stderr is a variable that may be set, and a plug-in in the same process
// writes through that variable.
SilencedPluginMessages::SilencedPluginMessages(bool quiet) {
  if (!quiet) return;
  nowhere = std::fopen("/dev/null", "w");
  if (!nowhere) return;
  original = stderr;
  stderr = nowhere;
}

SilencedPluginMessages::~SilencedPluginMessages() {
  if (!nowhere) return;
  stderr = original;
  std::fclose(nowhere);
}

}  // namespace fz::tool
