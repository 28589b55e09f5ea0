#pragma once
// Loading a plug-in for a command and bringing it into the state the command line asks for:
// a program, a preset file, a program of Frizzet's library and single parameter values.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/frizzet-host/HostEvents.h"
#include "tools/frizzet-host/ParameterLookup.h"
#include "tools/frizzet-host/PresetFile.h"
#include "tools/vsthost/VstHost.h"

namespace tool {

struct StateOptions {
  std::string program;                   // index or name; empty: the first, unless a preset is given
  std::string preset;                    // .fxp or .fxb; empty: none
  std::optional<PresetFile> presetFile;  // its contents, read by readStateFiles
  std::vector<std::string> sets;         // "ID=VALUE"
  std::string libraryBank;               // empty: none
  int32_t libraryProgram = 1;
  // Without a program or a preset, the first program is selected (a fresh Frizzet plays
  // nothing); false leaves the plug-in as it loaded.
  bool firstProgramByDefault = true;
};

// Reads and checks the preset file named in the options (once: it may be a pipe) before any
// plug-in is loaded; throws BadInput.
void readStateFiles(StateOptions& options);

// Loads the library and calls its entry (a VST 3 bundle or library through tools/vst3host's
// bridge); throws BadInput when it is neither a VST 2 nor a single-component VST 3 plug-in.
std::unique_ptr<vsthost::LoadedPlugin> loadPlugin(const std::string& path);

// effOpen, sample rate and block size (not yet resumed); for Frizzet also waits until its library
// worker has scanned and made its first passes, so that what follows is not undone by them.
void preparePlugin(vsthost::LoadedPlugin& plugin, double sampleRate, int32_t blockSize);

// Applies the options in this order: preset file (read by readStateFiles), program (the first when neither is given and
// firstProgramByDefault is set), library program, values. For Frizzet
// it then waits for two more worker passes, so that the triggers set and the library loads the
// selection asked for are done before any audio is processed. Throws BadInput or Failure.
// Returns the name of what the plug-in now plays: the library program's, the preset's, or the
// current program's.
std::string applyState(vsthost::LoadedPlugin& plugin, const StateOptions& options, const ParameterLookup& lookup);

// The normalized value a text stands for: read by the plug-in itself (effString2Parameter, after
// which the old value is put back) or, when it refuses the text or shows it further from what was
// typed than another value does (nearerForDisplay), found through its value display. Throws BadInput when neither gives
// a value.
float normalizedFromText(vsthost::LoadedPlugin& plugin, const ParameterLookup& lookup, const Assignment& assignment,
                         int32_t& index);

// Sets one parameter to the value its text stands for (normalizedFromText).
void setFromText(vsthost::LoadedPlugin& plugin, const ParameterLookup& lookup, const Assignment& assignment);

// The index of a program given by number (from 1) or name (any case); throws BadInput naming the
// programs.
int32_t findProgram(vsthost::LoadedPlugin& plugin, const std::string& key);

}  // namespace tool
