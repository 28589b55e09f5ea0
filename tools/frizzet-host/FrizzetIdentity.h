#pragma once
// Whether a loaded plug-in is Frizzet, whose parameter table, pattern and library worker the
// tool knows.

#include "tools/vsthost/VstHost.h"

namespace fz::tool {

bool isFrizzet(const vsthost::LoadedPlugin& plugin);

}  // namespace fz::tool
