#include "tools/frizzet-host/PresetTransfer.h"

#include <algorithm>

#include "tools/frizzet-host/ToolError.h"
#include "tools/vsthost/VstHost.h"

namespace fz::tool {

namespace {

// Built in steps: GCC 12 warns falsely (-Wrestrict) about one long concatenation here.
std::string idText(int32_t id) {
  std::string text = "'";
  text += fourCharText(id);
  text += "' (";
  text += std::to_string(id);
  text += ")";
  return text;
}

void checkOwner(const vsthost::LoadedPlugin& plugin, int32_t fileId, const std::string& path) {
  if (fileId != plugin.uniqueId())
    throw BadInput(path + " belongs to the plug-in with ID " + idText(fileId) + ", not to this one, " +
                   idText(plugin.uniqueId()));
}

void applyChunk(vsthost::LoadedPlugin& plugin, const std::vector<uint8_t>& chunk, bool program,
                const std::string& path) {
  if (!plugin.programsAreChunks()) throw BadInput(path + " holds a state chunk, but this plug-in keeps no chunks");
  if (!plugin.setChunk(chunk, program)) throw BadInput("the plug-in refused the state chunk of " + path);
}

void applyProgram(vsthost::LoadedPlugin& plugin, const ProgramPreset& program, const std::string& path) {
  checkOwner(plugin, program.uniqueId, path);
  if (program.hasChunk) {
    applyChunk(plugin, program.chunk, true, path);
  } else {
    if (static_cast<int32_t>(program.parameters.size()) != plugin.numParams())
      throw BadInput(path + " holds " + std::to_string(program.parameters.size()) +
                     " parameter values; the plug-in has " + std::to_string(plugin.numParams()) + " parameters");
    for (size_t i = 0; i < program.parameters.size(); ++i)
      plugin.setParameter(static_cast<int32_t>(i), program.parameters[i]);
  }
  plugin.setProgramName(program.name);
}

void applyBank(vsthost::LoadedPlugin& plugin, const BankPreset& bank, const std::string& path) {
  checkOwner(plugin, bank.uniqueId, path);
  if (bank.hasChunk) {
    applyChunk(plugin, bank.chunk, false, path);
    return;
  }
  if (static_cast<int32_t>(bank.programs.size()) > std::max(plugin.numPrograms(), 1))
    throw BadInput(path + " holds " + std::to_string(bank.programs.size()) + " programs; the plug-in has " +
                   std::to_string(plugin.numPrograms()));
  for (size_t i = 0; i < bank.programs.size(); ++i) {
    if (plugin.numPrograms() > 0) plugin.setProgram(static_cast<int32_t>(i));
    applyProgram(plugin, bank.programs[i], path);
  }
  const auto programCount = static_cast<int32_t>(bank.programs.size());
  const int32_t current = bank.currentProgram >= 0 && bank.currentProgram < programCount ? bank.currentProgram : 0;
  if (plugin.numPrograms() > 0 && programCount > 0) plugin.setProgram(current);
}

}  // namespace

void applyPresetFile(vsthost::LoadedPlugin& plugin, const PresetFile& file, const std::string& path) {
  if (file.isBank) {
    applyBank(plugin, file.bank, path);
  } else {
    applyProgram(plugin, file.program, path);
  }
}

ProgramPreset captureProgram(vsthost::LoadedPlugin& plugin, const std::string& name) {
  ProgramPreset program;
  program.uniqueId = plugin.uniqueId();
  program.pluginVersion = plugin.version();
  program.parameterCount = plugin.numParams();
  program.name = name;
  program.hasChunk = plugin.programsAreChunks();
  if (program.hasChunk) {
    program.chunk = plugin.getChunk(true);
  } else {
    for (int32_t i = 0; i < plugin.numParams(); ++i) program.parameters.push_back(plugin.getParameter(i));
  }
  return program;
}

}  // namespace fz::tool
