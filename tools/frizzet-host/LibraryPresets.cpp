#include "tools/frizzet-host/LibraryPresets.h"

#include <algorithm>
#include <memory>

#include "library/LibraryScan.h"
#include "library/PresetLibrary.h"
#include "params/ParameterTable.h"
#include "plugin/PluginFactory.h"
#include "tools/frizzet-host/PluginMessages.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

// The Bank value that selects the bank at `position`, as a host's user sets it.
float bankValue(size_t position, size_t banks) {
  return banks > 1 ? static_cast<float>(position) / static_cast<float>(banks - 1) : 0.0f;
}

// Selects program `program` of the bank at `position`; true when the plug-in has a job for it.
bool select(drel::Plugin& plugin, const ParameterTable& table, size_t position, size_t banks, int32_t program,
            drel::BackgroundJob& job) {
  plugin.storeNormalized(param::bank, bankValue(position, banks));
  plugin.storeNormalized(param::program, table.descriptor(param::program).toNormalized(static_cast<float>(program)));
  return plugin.backgroundWork()->takeJob(job);
}

// Loads program `program` of the bank at `position` through the plug-in's own background work;
// false when it could not be read.
bool loadProgram(drel::Plugin& plugin, const ParameterTable& table, size_t position, size_t banks, int32_t program) {
  drel::BackgroundJob job;
  // A selection the plug-in takes as applied already (the first ones after its scan, or the one
  // selected last) loads nothing: another program is selected in between, and its job dropped.
  if (!select(plugin, table, position, banks, program, job)) {
    select(plugin, table, position, banks, program == 1 ? 2 : 1, job);
    if (!select(plugin, table, position, banks, program, job)) return false;
  }
  drel::BackgroundWork& work = *plugin.backgroundWork();
  work.run(job);
  if (!job.done) return false;
  work.apply();
  return true;
}

LibraryPreset capture(drel::Plugin& plugin, const Bank& bank, size_t listed, int32_t program) {
  LibraryPreset preset;
  preset.bank = listed;
  preset.program = program;
  // A program without a name goes by its bank's, as the plug-in names it.
  const std::string& name = bank.programNames[static_cast<size_t>(program - 1)];
  preset.name = name.empty() ? bank.name : name;
  for (int32_t i = 0; i < kParameterCount; ++i) preset.plain[static_cast<size_t>(i)] = plugin.parameters.plain(i);
  const drel::ChunkView chunk = plugin.getChunk();
  preset.chunk.assign(chunk.data, chunk.data + chunk.size);
  return preset;
}

}  // namespace

LibraryPresets readLibraryPresets(const std::function<void(const std::string&)>& skipped) {
  PresetLibrary library;
  scanLibrary(library);
  if (library.banks.empty())
    throw BadInput("no preset library with banks was found" + (library.root.empty() ? "" : " in " + library.root));

  std::unique_ptr<drel::Plugin> plugin;
  {
    // The plug-in's own line about the library it found: the tool reports what it wrote instead.
    const SilencedPluginMessages silenced(true);
    plugin = drel::createPlugin(drel::WorkThread::Host);
    plugin->setProgram(0);
    plugin->backgroundWork()->start();
  }
  const ParameterTable& table = plugin->parameters;

  LibraryPresets read;
  read.root = library.root;
  const auto mostPrograms = static_cast<size_t>(table.descriptor(param::program).max);
  for (size_t position = 0; position < library.banks.size(); ++position) {
    const Bank& bank = library.banks[position];
    const size_t programs = std::min(bank.programNames.size(), mostPrograms);
    size_t loaded = 0;
    for (size_t k = 1; k <= programs; ++k) {
      const auto program = static_cast<int32_t>(k);
      if (!loadProgram(*plugin, table, position, library.banks.size(), program)) {
        skipped("program " + std::to_string(program) + " of bank \"" + bank.name + "\" passed over: it cannot be read");
        continue;
      }
      read.presets.push_back(capture(*plugin, bank, read.banks.size(), program));
      ++loaded;
    }
    if (loaded == 0) {
      skipped("bank \"" + bank.name + "\" passed over: none of its programs can be read");
    } else {
      read.banks.push_back(bank.name);
    }
  }
  return read;
}

}  // namespace fz::tool
