// Writes the text files of the LV2 bundle Frizzet.lv2 and the lists of its plug-ins' ports:
//   frizzet-lv2-ttl BUNDLE_FOLDER PORT_LIST_FILE PERFORM_PORT_LIST_FILE
// Built for the target and run under its emulator in the cross builds, so the presets' state
// chunks are the ones the target's plug-in writes.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lv2/Uris.h"
#include "plugin/Frizzet.h"
#include "tools/lv2-ttl/BundleFiles.h"

namespace fz::lv2ttl {
namespace {

// The program a fresh LV2 instance plays, as a VST 2 host that selects the first program hears it.
constexpr int32_t kFreshProgram = 0;

// "Chaos Candy (8 beats)" becomes "chaos-candy-8-beats".
std::string slug(const std::string& name) {
  std::string text;
  for (const char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!text.empty() && text.back() != '-') {
      text += '-';
    }
  }
  while (!text.empty() && text.back() == '-') text.pop_back();
  return text;
}

// Program `index` under `name`, with the chunk of a fresh instance that selected it.
FactoryPreset factoryPreset(const std::string& name, const std::vector<drel::Program>& programs, int32_t index) {
  Frizzet fresh{drel::WorkThread::Host};
  fresh.setProgram(index);
  const drel::ChunkView chunk = fresh.getChunk();
  return {std::string(drel::lv2::uri::presetPrefix) + slug(name),
          {name, programs[static_cast<size_t>(index)].values},
          std::vector<uint8_t>(chunk.data, chunk.data + chunk.size)};
}

// "Default" first, then the factory programs in their order.
std::vector<FactoryPreset> factoryPresets(const std::vector<drel::Program>& programs) {
  std::vector<FactoryPreset> presets{factoryPreset("Default", programs, kFreshProgram)};
  for (size_t k = 0; k < programs.size(); ++k) {
    presets.push_back(factoryPreset(programs[k].name, programs, static_cast<int32_t>(k)));
  }
  return presets;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "frizzet-lv2-ttl: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int generateBundle(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: frizzet-lv2-ttl BUNDLE_FOLDER PORT_LIST_FILE PERFORM_PORT_LIST_FILE\n");
    return 2;
  }
  const std::string folder = argv[1];
  const Frizzet plugin{drel::WorkThread::Host};
  const std::vector<drel::Program>& programs = plugin.programList();
  const std::vector<FactoryPreset> presets = factoryPresets(programs);
  const std::vector<float>& freshValues = programs[static_cast<size_t>(kFreshProgram)].values;
  const bool written = writeFile(folder + "/manifest.ttl", manifestText(presets)) &&
                       writeFile(folder + "/frizzet.ttl", pluginText(plugin.parameters, freshValues)) &&
                       writeFile(folder + "/presets.ttl", presetsText(plugin.parameters, presets)) &&
                       writeFile(argv[2], portListText(plugin.parameters)) &&
                       writeFile(argv[3], performPortListText(plugin.parameters));
  return written ? 0 : 1;
}

}  // namespace fz::lv2ttl

int main(int argc, char** argv) { return fz::lv2ttl::generateBundle(argc, argv); }
