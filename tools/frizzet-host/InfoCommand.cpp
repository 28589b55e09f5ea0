#include <cstdio>

#include "tools/frizzet-host/Commands.h"
#include "tools/frizzet-host/FrizzetPattern.h"
#include "tools/frizzet-host/PluginInfo.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {
constexpr double kDescribeRate = 48000.0;
constexpr int32_t kDescribeBlock = 512;
}  // namespace

int runInfo(const InfoOptions& options) {
  auto plugin = loadPlugin(options.pluginPath);
  preparePlugin(*plugin, kDescribeRate, kDescribeBlock);
  const PluginInfo info = describePlugin(*plugin);
  const std::string text = options.json ? infoJson(info) : infoText(info);
  std::fputs(text.c_str(), stdout);
  return 0;
}

int runPattern(const PatternOptions& options) {
  StateOptions state = options.state;
  readStateFiles(state);
  useLibraryFolder(options.library);
  auto plugin = loadPlugin(options.pluginPath);
  if (!plugin->isFrizzet()) throw BadInput(options.pluginPath + " is not Frizzet: only Frizzet has a step pattern");
  preparePlugin(*plugin, kDescribeRate, kDescribeBlock);
  const ParameterLookup lookup(*plugin);
  const std::string playing = applyState(*plugin, state, lookup);
  std::fputs(patternGrid(readPattern(*plugin), playing).c_str(), stdout);
  return 0;
}

}  // namespace fz::tool
