#pragma once
// The banks of the external preset library found below its root folder.

#include <cstdint>
#include <string>
#include <vector>

struct Bank {
  std::string name;
  std::string path;
  std::vector<std::string> programNames;
};

struct PresetLibrary {
  std::string root;
  std::vector<Bank> banks;
  int32_t programCount = 0;
};
