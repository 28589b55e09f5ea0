#pragma once
// The messages a plug-in writes to standard error itself (such as the line in which Frizzet
// reports its preset library), silenced for --quiet.

#include <cstdio>

namespace fz::tool {

// While it lives, what is written through the C library's stderr goes nowhere; the tool's own
// messages are printed after it ends (the commands throw them). Made before the plug-in is
// loaded and ended after it is closed, so no thread of the plug-in writes while it changes.
// Nothing when quiet is false. Sanitizer reports, which write to the descriptor, still show.
class SilencedPluginMessages {
 public:
  explicit SilencedPluginMessages(bool quiet);
  ~SilencedPluginMessages();
  SilencedPluginMessages(const SilencedPluginMessages&) = delete;
  SilencedPluginMessages& operator=(const SilencedPluginMessages&) = delete;

 private:
  FILE* original = nullptr;
  FILE* nowhere = nullptr;
};

}  // namespace fz::tool
