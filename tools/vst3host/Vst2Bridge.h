#pragma once
// A single-component VST 3 plug-in seen as a VST 2 effect, for tools written against the VST 2
// test host (frizzet-host): an effect record whose dispatcher, parameter and process entries drive
// the VST 3 plug-in through tools/vst3host, asking the VST 2 host for its time at every block.
// Parameters are the VST 3 controller's list in its order (Frizzet's: its own 911, then Bypass; the
// program change is the record's programs), values are normalized, the chunk is the component's
// state.

#include <memory>
#include <string>

#include "tools/vsthost/VstHost.h"

namespace fz::vst3host {

// Whether the path is a VST 3 bundle folder (named .vst3, or holding Contents) or a library that
// exports GetPluginFactory.
bool isVst3Plugin(const std::string& path);

// Loads the VST 3 plug-in at path into the VST 2 host; null with a reason in error when that fails
// (a plug-in whose controller is a separate component among them).
std::unique_ptr<vsthost::LoadedPlugin> loadThroughBridge(const std::string& path, std::string* error);

}  // namespace fz::vst3host
