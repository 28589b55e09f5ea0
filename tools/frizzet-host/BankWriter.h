#pragma once
// Writing Frizzet's programs as a bank file (".skbnk") that its library reads: the master
// section, the device order, the device settings, the step pattern, the Seed and the Gate Steps
// of each program (docs/bank-format.md). What the format does not hold is left out: Swing, the
// mutes, the Dice triggers and the status values; a Free trigger is stored as Latch (the format
// holds Host, Gate and Latch), and a Start that opens a run of steps reads back as Hold.

#include <array>
#include <string>
#include <vector>

#include "params/ParameterLayout.h"

namespace fz::tool {

struct BankProgram {
  std::string name;
  std::array<float, kParameterCount> plain{};  // every parameter's plain value
};

// At most sixteen programs.
std::string bankFileText(const std::vector<BankProgram>& programs);

}  // namespace fz::tool
