#pragma once
// Preset files into and out of a loaded plug-in.

#include <string>

#include "tools/frizzet-host/PresetFile.h"

namespace fz::vsthost {
class LoadedPlugin;
}

namespace fz::tool {

// Loads a program or bank file into the plug-in; throws BadInput when it belongs to another
// plug-in (naming its ID), does not fit this one or is refused. A bank's programs go into the
// plug-in's programs, and the bank's current program (else the first) is selected.
void applyPresetFile(vsthost::LoadedPlugin& plugin, const PresetFile& file, const std::string& path);

// The plug-in's current program under that name: its chunk when it keeps its state in chunks,
// else the parameter values.
ProgramPreset captureProgram(vsthost::LoadedPlugin& plugin, const std::string& name);

}  // namespace fz::tool
