#pragma once
// Loading a plug-in for a command and bringing it into the state the command line asks for:
// a program, a preset (a file, or an LV2 plug-in's preset by name or URI), a program of Frizzet's
// library and single parameter values.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/frizzet-host/HostEvents.h"
#include "tools/frizzet-host/HostedPlugin.h"
#include "tools/frizzet-host/ParameterLookup.h"
#include "tools/frizzet-host/PresetFile.h"

namespace fz::tool {

struct StateOptions {
  std::string program;  // index or name; empty: the first, unless a preset is given
  // .fxp or .fxb, an LV2 state (.ttl), or an LV2 preset's name or URI; empty: none
  std::string preset;
  std::optional<PresetFile> presetFile;  // a VST 2 preset file's contents, read by readStateFiles
  std::string presetText;                // an LV2 state file's Turtle, read by readStateFiles
  std::vector<std::string> sets;         // "ID=VALUE"
  std::string libraryBank;               // empty: none
  int32_t libraryProgram = 1;
  // Without a program or a preset, the first program is selected (a fresh Frizzet plays
  // nothing); false leaves the plug-in as it loaded.
  bool firstProgramByDefault = true;
};

// Reads and checks the preset file named in the options (once: it may be a pipe) before any
// plug-in is loaded: a name ending in .ttl as an LV2 state, any other file that exists or that
// ends in .fxp or .fxb as a VST 2 preset file; anything else is left to the plug-in as a preset's
// name or URI. Throws BadInput.
void readStateFiles(StateOptions& options);

// A VST 2 preset file's bytes, bounded; throws BadInput.
std::vector<uint8_t> readPresetFile(const std::string& path);

// The plug-in a command names: a VST 2 shared library, a single-component VST 3 bundle or library
// (through tools/vst3host's bridge), an LV2 bundle folder or an LV2 plug-in's URI (found in
// LV2_PATH, or the default folders). Throws BadInput when it is none of them.
std::unique_ptr<HostedPlugin> loadPlugin(const std::string& path);

// Sample rate and block size (not yet resumed); for Frizzet also waits until its library
// worker has scanned and made its first passes, so that what follows is not undone by them.
void preparePlugin(HostedPlugin& plugin, double sampleRate, int32_t blockSize);

// Applies the options in this order: preset (read by readStateFiles), program (what a fresh
// instance of the format plays when neither is given and firstProgramByDefault is set), library program, values. For
// Frizzet it then waits for two more worker passes, so that the triggers set and the library loads the selection asked
// for are done before any audio is processed. Throws BadInput or Failure. Returns the name of what the plug-in now
// plays: the library program's, the preset's, or the current program's.
std::string applyState(HostedPlugin& plugin, const StateOptions& options, const ParameterLookup& lookup);

// The normalized value a text stands for: read by the plug-in itself (after which the old value is
// put back) or, when it refuses the text or shows it further from what was typed than another
// value does (nearerForDisplay), found through its value display. Throws BadInput when neither
// gives a value.
float normalizedFromText(HostedPlugin& plugin, const ParameterLookup& lookup, const Assignment& assignment,
                         int32_t& index);

// Sets one parameter to the value its text stands for (normalizedFromText).
void setFromText(HostedPlugin& plugin, const ParameterLookup& lookup, const Assignment& assignment);

// The index of a program given by number (from 1) or name (any case); throws BadInput naming the
// programs.
int32_t findProgram(HostedPlugin& plugin, const std::string& key);

}  // namespace fz::tool
