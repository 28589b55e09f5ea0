#pragma once
// One program of a bank or program file turned into plain parameter values.

#include <array>
#include <string>

#include "library/BankFile.h"
#include "params/ParameterLayout.h"

namespace fz {

using ProgramValues = std::array<float, kParameterCount>;

// Reads the program of span over text into values, which the caller has filled with every
// parameter's default: only what a file carries is overwritten (the master section, the device
// order, the device blocks, the sequencer grid and rows, the Seed and the Gate Steps). False when
// the program has no scene; values may then hold part of it.
bool parseProgram(const std::string& text, const ProgramSpan& span, ProgramValues& values);

}  // namespace fz
