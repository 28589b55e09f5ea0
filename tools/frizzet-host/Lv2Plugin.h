#pragma once
// LV2 plug-ins in the tool, through Debian's liblilv: found by URI (in LV2_PATH, or the default
// folders) or in a bundle folder, instantiated with urid:map and the host's worker on a thread of
// its own, fed time:Position and MIDI on their atom ports, their presets by name or URI, their
// state saved and loaded as LV2 preset files (Turtle).

#include <memory>
#include <string>

#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

// The plug-in of a bundle folder (of several, the first by URI); throws BadInput when the folder
// is no bundle or holds no plug-in.
std::unique_ptr<HostedPlugin> openLv2Bundle(const std::string& folder);

// The plug-in with that URI; throws BadInput when none is installed.
std::unique_ptr<HostedPlugin> openLv2Plugin(const std::string& uri);

}  // namespace fz::tool
