#include "tools/frizzet-host/PluginSession.h"

#include <algorithm>
#include <cctype>

#include <sys/stat.h>

#include "tools/frizzet-host/BoundedFile.h"
#include "tools/frizzet-host/Lv2Plugin.h"
#include "tools/frizzet-host/PluginInfo.h"
#include "tools/frizzet-host/ToolError.h"
#include "tools/frizzet-host/ValueFromDisplay.h"
#include "tools/frizzet-host/Vst2Plugin.h"
#include "tools/vst3host/Vst2Bridge.h"

namespace vst = drel::vst2;

namespace fz::tool {

namespace {

void waitForWorker(HostedPlugin& plugin) {
  if (!plugin.waitForBackgroundWork()) throw Failure("the plug-in's library worker did not finish its scan in time");
}

// Preset files hold a few parameters or a state chunk: a few hundred KB for Frizzet's banks.
constexpr size_t kMostPresetFileBytes = size_t{64} << 20;

std::string parameterText(const ParameterLookup& lookup, int32_t index) {
  return "parameter " + std::to_string(index) + " (\"" + lookup.name(index) + "\")";
}

bool endsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && editDistance(text.substr(text.size() - ending.size()), ending) == 0;
}

bool exists(const std::string& path) {
  struct stat status {};
  return path == "-" || stat(path.c_str(), &status) == 0;
}

}  // namespace

std::vector<uint8_t> readPresetFile(const std::string& path) {
  return readBoundedFile(path, kMostPresetFileBytes, "preset file");
}

void readStateFiles(StateOptions& options) {
  const std::string& preset = options.preset;
  if (preset.empty()) return;
  if (endsWith(preset, ".ttl")) {
    const std::vector<uint8_t> bytes = readPresetFile(preset);
    options.presetText.assign(bytes.begin(), bytes.end());
    if (options.presetText.empty()) throw BadInput(preset + " is empty: it holds no LV2 state");
  } else if (exists(preset) || endsWith(preset, ".fxp") || endsWith(preset, ".fxb")) {
    options.presetFile = parsePresetFile(readPresetFile(preset), preset);
  }
}

std::unique_ptr<HostedPlugin> loadPlugin(const std::string& path) {
  if (vst3host::isVst3Plugin(path)) {
    std::string error;
    auto plugin = vst3host::loadThroughBridge(path, &error);
    if (!plugin) throw BadInput(path + " is not a VST 3 plug-in that can be loaded: " + error);
    return std::make_unique<Vst2Plugin>(std::move(plugin));
  }
  struct stat status {};
  const bool found = stat(path.c_str(), &status) == 0;
  if (found && S_ISDIR(status.st_mode)) return openLv2Bundle(path);
  if (!found && (endsWith(path, ".lv2") || endsWith(path, ".lv2/")))
    throw BadInput("the LV2 bundle " + path + " does not exist");
  // Anything with a scheme that names no file is taken for an LV2 plug-in's URI.
  if (!found && path.find(':') != std::string::npos && path.find('/') != 0) return openLv2Plugin(path);
  return std::make_unique<Vst2Plugin>(path);
}

void preparePlugin(HostedPlugin& plugin, double sampleRate, int32_t blockSize) {
  plugin.prepare(sampleRate, blockSize);
}

int32_t findProgram(HostedPlugin& plugin, const std::string& key) {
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

float normalizedFromText(HostedPlugin& plugin, const ParameterLookup& lookup, const Assignment& assignment,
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

void setFromText(HostedPlugin& plugin, const ParameterLookup& lookup, const Assignment& assignment) {
  int32_t index = 0;
  const float value = normalizedFromText(plugin, lookup, assignment, index);
  plugin.setParameter(index, value);
}

std::string applyState(HostedPlugin& plugin, const StateOptions& options, const ParameterLookup& lookup) {
  std::string playing;
  if (!options.preset.empty()) playing = plugin.applyPreset(options);
  if (!options.program.empty()) {
    plugin.setProgram(findProgram(plugin, options.program));
    playing.clear();
  } else if (options.preset.empty() && options.firstProgramByDefault) {
    plugin.selectDefaultProgram();
  }
  if (!options.libraryBank.empty()) playing = plugin.loadLibraryProgram(options.libraryBank, options.libraryProgram);
  for (const std::string& text : options.sets) setFromText(plugin, lookup, parseAssignment(text, "--set"));
  waitForWorker(plugin);
  return playing.empty() ? plugin.programName() : playing;
}

}  // namespace fz::tool
