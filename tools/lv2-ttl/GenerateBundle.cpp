// Writes the text files of the LV2 bundle Frizzet.lv2 and the list of its ports:
//   frizzet-lv2-ttl BUNDLE_FOLDER PORT_LIST_FILE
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

namespace {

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

std::vector<FactoryPreset> factoryPresets() {
  std::vector<FactoryPreset> presets;
  Frizzet plugin{LibraryThread::Host};
  for (size_t k = 0; k < plugin.programList().size(); ++k) {
    Frizzet fresh{LibraryThread::Host};
    fresh.setProgram(static_cast<int32_t>(k));
    const drel::ChunkView chunk = fresh.getChunk();
    const drel::Program& program = plugin.programList()[k];
    presets.push_back({std::string(lv2uri::presetPrefix) + slug(program.name), program,
                       std::vector<uint8_t>(chunk.data, chunk.data + chunk.size)});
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

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: frizzet-lv2-ttl BUNDLE_FOLDER PORT_LIST_FILE\n");
    return 2;
  }
  const std::string folder = argv[1];
  const Frizzet plugin{LibraryThread::Host};
  const std::vector<FactoryPreset> presets = factoryPresets();
  const bool written = writeFile(folder + "/manifest.ttl", manifestText(presets)) &&
                       writeFile(folder + "/frizzet.ttl", pluginText(plugin.parameters)) &&
                       writeFile(folder + "/presets.ttl", presetsText(plugin.parameters, presets)) &&
                       writeFile(argv[2], portListText(plugin.parameters));
  return written ? 0 : 1;
}
