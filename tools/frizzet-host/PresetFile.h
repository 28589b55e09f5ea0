#pragma once
// The preset files VST 2 hosts exchange: program files (.fxp) and bank files (.fxb). Every field
// is big-endian. A program file is
//
//   "CcnK", byte count of the rest (int32), "FxCk" or "FPCh", format version (int32, 1),
//   plug-in unique ID (int32), plug-in version (int32), parameter count (int32),
//   program name (28 bytes, zero-terminated), then
//     "FxCk": one 32-bit float per parameter, or
//     "FPCh": the chunk's byte count (int32) and the chunk.
//
// A bank file is
//
//   "CcnK", byte count of the rest, "FxBk" or "FBCh", format version (int32, 1 or 2),
//   unique ID, plug-in version, program count (int32), then 128 bytes: in version 2 the current
//   program (int32) and 124 reserved bytes, in version 1 all reserved; then
//     "FxBk": one program (as in a program file) per program, or
//     "FBCh": the chunk's byte count (int32) and the chunk.

#include <cstdint>
#include <string>
#include <vector>

namespace fz::tool {

inline constexpr size_t kPresetNameBytes = 28;

struct ProgramPreset {
  int32_t uniqueId = 0;
  int32_t pluginVersion = 0;
  int32_t parameterCount = 0;  // as the file says; with "FxCk" the size of parameters
  std::string name;
  bool hasChunk = false;          // "FPCh": chunk; "FxCk": parameters
  std::vector<float> parameters;  // normalized values, index order
  std::vector<uint8_t> chunk;
};

struct BankPreset {
  int32_t uniqueId = 0;
  int32_t pluginVersion = 0;
  int32_t currentProgram = -1;  // -1 when the file does not say (version 1)
  bool hasChunk = false;        // "FBCh": chunk; "FxBk": programs
  std::vector<ProgramPreset> programs;
  std::vector<uint8_t> chunk;
};

struct PresetFile {
  bool isBank = false;
  ProgramPreset program;  // when !isBank
  BankPreset bank;        // when isBank
};

// Parses a program or bank file; throws BadInput, naming path, when the bytes are not one or are
// cut short.
PresetFile parsePresetFile(const std::vector<uint8_t>& bytes, const std::string& path);

// The bytes of a program file.
std::vector<uint8_t> programFileBytes(const ProgramPreset& program);

// The unique ID as its four characters, most significant byte first, '.' for unprintable bytes.
std::string fourCharText(int32_t code);

}  // namespace fz::tool
