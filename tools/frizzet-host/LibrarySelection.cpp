#include "tools/frizzet-host/LibrarySelection.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

#include "library/LibraryScan.h"
#include "library/SelectBank.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "tools/frizzet-host/ParameterLookup.h"
#include "tools/frizzet-host/ToolError.h"
#include "tools/vsthost/VstHost.h"

namespace fz::tool {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(1);
constexpr size_t kSuggestionCount = 3;

size_t findBank(const PresetLibrary& library, const std::string& name) {
  for (size_t i = 0; i < library.banks.size(); ++i)
    if (editDistance(library.banks[i].name, name) == 0) return i;  // the same name in any case
  std::multimap<size_t, std::string> nearest;
  for (const Bank& bank : library.banks) nearest.emplace(editDistance(name, bank.name), bank.name);
  std::string suggestions;
  size_t listed = 0;
  for (auto it = nearest.begin(); it != nearest.end() && listed < kSuggestionCount; ++it, ++listed)
    suggestions += (suggestions.empty() ? "\"" : ", \"") + it->second + "\"";
  throw BadInput("the library " + library.root + " has no bank \"" + name + "\"; nearest: " + suggestions);
}

// Sets Bank and Program and waits until Loaded moves on; false on time-out.
bool selectAndWait(vsthost::LoadedPlugin& plugin, float bankValue, float programValue,
                   std::chrono::steady_clock::time_point deadline) {
  const float before = plugin.getParameter(param::loaded);
  plugin.setParameter(param::bank, bankValue);
  plugin.setParameter(param::program, programValue);
  while (plugin.getParameter(param::loaded) == before) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

}  // namespace

std::string loadLibraryProgram(vsthost::LoadedPlugin& plugin, const std::string& bankName, int32_t program,
                               std::chrono::milliseconds timeout) {
  PresetLibrary library;
  scanLibrary(library);
  if (library.banks.empty())
    throw BadInput("no preset library with banks was found" + (library.root.empty() ? "" : " in " + library.root));
  const size_t bankIndex = findBank(library, bankName);
  const Bank& bank = library.banks[bankIndex];

  ParameterTable table;
  buildParameterTable(table);
  const Parameter& programParameter = table.descriptor(param::program);
  const auto programCount =
      std::min(static_cast<int32_t>(bank.programNames.size()), static_cast<int32_t>(programParameter.max));
  if (program < 1 || program > programCount)
    throw BadInput("bank \"" + bank.name + "\" has programs 1 to " + std::to_string(programCount) + ", not " +
                   std::to_string(program));

  const float bankValue =
      library.banks.size() > 1 ? static_cast<float>(bankIndex) / static_cast<float>(library.banks.size() - 1) : 0.0f;
  const float programValue = programParameter.toNormalized(static_cast<float>(program));
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The worker loads only a selection that differs from the one it applied last: to load the
  // program already selected, another program of the bank is selected first.
  const bool alreadySelected =
      selectBank(library, plugin.getParameter(param::bank)) == &bank &&
      std::lround(programParameter.fromNormalized(plugin.getParameter(param::program))) == program;
  const float otherProgram = programParameter.toNormalized(program == 1 ? 2.0f : 1.0f);
  if ((alreadySelected && !selectAndWait(plugin, bankValue, otherProgram, deadline)) ||
      !selectAndWait(plugin, bankValue, programValue, deadline))
    throw Failure("program " + std::to_string(program) + " of bank \"" + bank.name + "\" did not load within " +
                  std::to_string(timeout.count()) + " ms");
  return plugin.parameterDisplay(param::loaded);
}

}  // namespace fz::tool
