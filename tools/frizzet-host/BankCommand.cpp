#include <unistd.h>

#include <cstdio>

#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "tools/frizzet-host/BankWriter.h"
#include "tools/frizzet-host/Commands.h"
#include "tools/frizzet-host/PendingOutput.h"
#include "tools/frizzet-host/PluginMessages.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

constexpr double kBankRate = 48000.0;
constexpr int32_t kBankBlock = 512;
constexpr size_t kMostBankPrograms = 16;

// The plug-in's state as plain values, through its parameter descriptors.
BankProgram capture(HostedPlugin& plugin, const ParameterTable& table, const std::string& name) {
  BankProgram program;
  program.name = name;
  for (int32_t i = 0; i < kParameterCount; ++i)
    program.plain[static_cast<size_t>(i)] = table.descriptor(i).fromNormalized(plugin.getParameter(i));
  return program;
}

}  // namespace

int runBank(const BankOptions& options) {
  if (options.entries.empty()) throw BadInput("a bank needs programs: give --program or --preset (up to 16)");
  if (options.entries.size() > kMostBankPrograms)
    throw BadInput("a bank holds at most 16 programs, not " + std::to_string(options.entries.size()));
  for (const std::string& text : options.sets) parseAssignment(text, "--set");
  std::vector<StateOptions> states;
  for (const BankEntry& entry : options.entries) {
    StateOptions state;
    (entry.isPreset ? state.preset : state.program) = entry.text;
    state.sets = options.sets;
    readStateFiles(state);
    states.push_back(state);
  }
  PendingOutput out(options.outPath);

  const SilencedPluginMessages silenced(options.quiet);
  auto plugin = loadPlugin(options.pluginPath);
  if (!plugin->isFrizzet()) throw BadInput(options.pluginPath + " is not Frizzet: only Frizzet reads bank files");
  preparePlugin(*plugin, kBankRate, kBankBlock);
  const ParameterLookup lookup(*plugin);
  ParameterTable table;
  buildParameterTable(table);
  std::vector<BankProgram> programs;
  for (const StateOptions& state : states) {
    const std::string name = applyState(*plugin, state, lookup);
    programs.push_back(capture(*plugin, table, name));
    if (!options.quiet)
      std::printf("Program %zu: %s%s\n", programs.size(), name.c_str(),
                  programs.back().plain[param::trigger] == static_cast<float>(TriggerFree)
                      ? " (its Free trigger is stored as Latch)"
                      : "");
  }
  const std::string text = bankFileText(programs);
  if (write(out.descriptor(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw Failure("cannot write " + out.path());
  out.commit();
  if (!options.quiet) std::printf("Wrote %s\n", out.path().c_str());
  return 0;
}

}  // namespace fz::tool
