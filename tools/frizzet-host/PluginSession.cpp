#include "tools/frizzet-host/PluginSession.h"

#include <algorithm>
#include <cctype>

#include "tools/frizzet-host/BoundedFile.h"
#include "tools/frizzet-host/FrizzetIdentity.h"
#include "tools/frizzet-host/LibrarySelection.h"
#include "tools/frizzet-host/PluginInfo.h"
#include "tools/frizzet-host/PresetTransfer.h"
#include "tools/frizzet-host/ToolError.h"
#include "tools/frizzet-host/ValueFromDisplay.h"
#include "tools/vst3host/Vst2Bridge.h"
#include "tools/vsthost/FrizzetWorker.h"

namespace tool {

namespace {

void waitForWorker(vsthost::LoadedPlugin& plugin) {
  if (isFrizzet(plugin) && !vsthost::waitForLibraryWorker(plugin))
    throw Failure("the plug-in's library worker did not finish its scan in time");
}

// Preset files hold a few parameters or a state chunk: a few hundred KB for Frizzet's banks.
constexpr size_t kMostPresetFileBytes = size_t{64} << 20;

std::string parameterText(const ParameterLookup& lookup, int32_t index) {
  return "parameter " + std::to_string(index) + " (\"" + lookup.name(index) + "\")";
}

}  // namespace

void readStateFiles(StateOptions& options) {
  if (!options.preset.empty())
    options.presetFile =
        parsePresetFile(readBoundedFile(options.preset, kMostPresetFileBytes, "preset file"), options.preset);
}

std::unique_ptr<vsthost::LoadedPlugin> loadPlugin(const std::string& path) {
  std::string error;
  if (vst3host::isVst3Plugin(path)) {
    auto plugin = vst3host::loadThroughBridge(path, &error);
    if (!plugin) throw BadInput(path + " is not a VST 3 plug-in that can be loaded: " + error);
    return plugin;
  }
  auto plugin = vsthost::LoadedPlugin::load(path, &error);
  if (!plugin) throw BadInput(path + " is not a VST 2 plug-in that can be loaded: " + error);
  return plugin;
}

void preparePlugin(vsthost::LoadedPlugin& plugin, double sampleRate, int32_t blockSize) {
  plugin.dispatch(vst::effOpen);
  plugin.setSampleRate(sampleRate);
  plugin.setBlockSize(blockSize);
  waitForWorker(plugin);
}

int32_t findProgram(vsthost::LoadedPlugin& plugin, const std::string& key) {
  const std::vector<std::string> names = programNames(plugin);
  // Numbers count from 1, as hosts show programs.
  if (!key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
    if (key.size() < 10 && std::stol(key) >= 1 && std::stol(key) <= static_cast<long>(names.size()))
      return static_cast<int32_t>(std::stol(key) - 1);
    throw BadInput("program " + key + " is out of range (the plug-in has " + std::to_string(names.size()) +
                   " programs, from 1)");
  }
  for (size_t i = 0; i < names.size(); ++i)
    if (editDistance(names[i], key) == 0) return static_cast<int32_t>(i);
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + std::to_string(i + 1) + " \"" + names[i] + "\"";
  throw BadInput("the plug-in has no program \"" + key + "\"; its programs: " + (list.empty() ? "none" : list));
}

float normalizedFromText(vsthost::LoadedPlugin& plugin, const ParameterLookup& lookup, const Assignment& assignment,
                         int32_t& index) {
  index = lookup.find(assignment.parameter);
  const float before = plugin.getParameter(index);
  const bool accepted = plugin.setParameterFromText(index, assignment.value);
  const float value = plugin.getParameter(index);
  plugin.setParameter(index, before);
  if (accepted) return nearerForDisplay(plugin, index, assignment.value, value).value_or(value);
  if (const std::optional<float> shown = normalizedForDisplay(plugin, index, assignment.value)) return *shown;
  throw BadInput("the plug-in refused the value \"" + assignment.value + "\" for " + parameterText(lookup, index));
}

void setFromText(vsthost::LoadedPlugin& plugin, const ParameterLookup& lookup, const Assignment& assignment) {
  int32_t index = 0;
  const float value = normalizedFromText(plugin, lookup, assignment, index);
  plugin.setParameter(index, value);
}

std::string applyState(vsthost::LoadedPlugin& plugin, const StateOptions& options, const ParameterLookup& lookup) {
  std::string playing;
  if (!options.preset.empty()) {
    if (!options.presetFile) throw Failure("the preset file " + options.preset + " was not read before the plug-in");
    const PresetFile& file = *options.presetFile;
    applyPresetFile(plugin, file, options.preset);
    playing = file.isBank ? "" : file.program.name;
  }
  if (!options.program.empty()) {
    plugin.setProgram(findProgram(plugin, options.program));
    playing.clear();
  } else if (options.preset.empty() && options.firstProgramByDefault && plugin.numPrograms() > 0) {
    // A fresh Frizzet has every step Off; the first program is what there is to hear.
    plugin.setProgram(0);
  }
  if (!options.libraryBank.empty()) {
    if (!isFrizzet(plugin)) throw BadInput("--library-bank works only with Frizzet");
    waitForWorker(plugin);  // a factory program selected just now may load a library program first
    playing = loadLibraryProgram(plugin, options.libraryBank, options.libraryProgram);
  }
  for (const std::string& text : options.sets) setFromText(plugin, lookup, parseAssignment(text, "--set"));
  waitForWorker(plugin);
  return playing.empty() ? plugin.programName() : playing;
}

}  // namespace tool
