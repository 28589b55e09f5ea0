#pragma once
// A program of the preset library read from its bank file, ready to be written into the values.

#include <cstdint>
#include <string>

#include "library/PresetLibrary.h"
#include "library/ProgramParser.h"
#include "library/StopSignal.h"
#include "params/ParameterTable.h"

namespace fz {

// The program of a bank that a selection asks for; the bank belongs to a scanned library.
struct LoadRequest {
  const Bank* bank = nullptr;
  int32_t program = 1;
};

struct LoadedProgram {
  ProgramValues values{};  // plain values: the program's, and every parameter's default beside them
  std::string name;        // the program's name, or the bank's for a program without one
};

// Reads the bank file again and the requested program (limited to the bank's programs) into
// program; false when any step fails or stop is requested meanwhile. Reads files: never on the
// audio thread.
bool readLibraryProgram(const LoadRequest& request, const ParameterTable& table, LoadedProgram& program,
                        const StopSignal* stop = nullptr);

}  // namespace fz
