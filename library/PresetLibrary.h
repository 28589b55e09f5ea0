#pragma once
// The banks of the external preset library found below its root folder.

#include <cstdint>
#include <string>
#include <vector>

#include "params/LibraryNames.h"

namespace fz {

struct Bank {
  std::string name;
  std::string path;
  std::vector<std::string> programNames;
};

struct PresetLibrary final : LibraryNames {
  std::string root;
  std::vector<Bank> banks;
  int32_t programCount = 0;

  int32_t bankCount() const override { return static_cast<int32_t>(banks.size()); }
  const std::string& bankName(int32_t position) const override { return banks[static_cast<size_t>(position)].name; }
  const std::vector<std::string>& programNames(int32_t position) const override {
    return banks[static_cast<size_t>(position)].programNames;
  }
};

}  // namespace fz
