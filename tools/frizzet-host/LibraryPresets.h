#pragma once
// The programs of Frizzet's preset library as the plug-in holds them once it has loaded each
// through Bank and Program, as a host's user does: every value and the state chunk, for presets.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "params/ParameterLayout.h"

namespace fz::tool {

struct LibraryPreset {
  size_t bank = 0;      // in LibraryPresets::banks
  int32_t program = 1;  // from 1, as the Program parameter counts
  std::string name;
  std::array<float, kParameterCount> plain{};
  std::vector<uint8_t> chunk;
};

struct LibraryPresets {
  std::string root;                // the library's folder
  std::vector<std::string> banks;  // the names of the banks that gave presets, in the library's order
                                   // (two banks may share a name: a .skbnk and a .skprg file)
  std::vector<LibraryPreset> presets;
};

// Reads the library the plug-in finds (FZ_SK_PATH must name it). Each program is loaded over the
// first factory program, as in a new instance; a program that cannot be read, or a bank none of
// whose programs can, is passed over and told to `skipped`. Throws BadInput when no library with
// banks is there.
LibraryPresets readLibraryPresets(const std::function<void(const std::string&)>& skipped);

}  // namespace fz::tool
