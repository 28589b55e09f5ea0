#include "tools/frizzet-host/PresetFile.h"

#include <cstring>

#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

constexpr int32_t kFormatVersion = 1;
constexpr size_t kBankReservedBytes = 128;

// Reads big-endian fields one after another; a field that runs past the end is a truncated file.
class FieldReader {
 public:
  FieldReader(const std::vector<uint8_t>& fileBytes, const std::string& filePath, size_t start = 0)
      : bytes(fileBytes), path(filePath), position(start) {}

  uint32_t u32(const char* field) {
    need(4, field);
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | bytes[position++];
    return value;
  }
  int32_t i32(const char* field) { return static_cast<int32_t>(u32(field)); }
  float f32(const char* field) {
    const uint32_t bits = u32(field);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::string magic(const char* field) {
    need(4, field);
    std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(position),
                     bytes.begin() + static_cast<std::ptrdiff_t>(position + 4));
    position += 4;
    return text;
  }
  std::vector<uint8_t> block(size_t size, const char* field) {
    need(size, field);
    std::vector<uint8_t> data(bytes.begin() + static_cast<std::ptrdiff_t>(position),
                              bytes.begin() + static_cast<std::ptrdiff_t>(position + size));
    position += size;
    return data;
  }
  // A count read from the file, checked against the bytes left before anything is allocated.
  size_t count(const char* field, size_t bytesEach) {
    const int32_t value = i32(field);
    if (value < 0) throw BadInput(path + ": negative " + field + " " + std::to_string(value));
    need(static_cast<size_t>(value) * bytesEach, field);
    return static_cast<size_t>(value);
  }
  void skip(size_t size, const char* field) {
    need(size, field);
    position += size;
  }

  // Throws unless size more bytes are left.
  void need(size_t size, const char* field) const {
    if (bytes.size() - position < size)
      throw BadInput(path + " is truncated: the " + std::string(field) + " at byte " + std::to_string(position) +
                     " needs " + std::to_string(size) + " bytes, " + std::to_string(bytes.size() - position) +
                     " are left");
  }

 private:
  const std::vector<uint8_t>& bytes;
  const std::string& path;
  size_t position;
};

void expectContainer(FieldReader& reader, const std::string& path) {
  if (reader.magic("file magic") != "CcnK") throw BadInput(path + " is not a VST preset file (no \"CcnK\" header)");
  reader.i32("byte count");
}

std::string nameField(FieldReader& reader) {
  const std::vector<uint8_t> raw = reader.block(kPresetNameBytes, "program name");
  return std::string(raw.begin(), raw.end()).c_str();
}

ProgramPreset readProgram(FieldReader& reader, const std::string& path) {
  expectContainer(reader, path);
  const std::string kind = reader.magic("program magic");
  if (kind != "FxCk" && kind != "FPCh")
    throw BadInput(path + ": unknown program kind \"" + kind + "\" (expected \"FxCk\" or \"FPCh\")");
  ProgramPreset program;
  program.hasChunk = kind == "FPCh";
  reader.i32("format version");
  program.uniqueId = reader.i32("unique ID");
  program.pluginVersion = reader.i32("plug-in version");
  program.parameterCount = reader.i32("parameter count");
  if (program.parameterCount < 0)
    throw BadInput(path + ": negative parameter count " + std::to_string(program.parameterCount));
  program.name = nameField(reader);
  if (program.hasChunk) {
    program.chunk = reader.block(reader.count("chunk size", 1), "chunk");
  } else {
    reader.need(static_cast<size_t>(program.parameterCount) * 4, "parameter values");
    program.parameters.resize(static_cast<size_t>(program.parameterCount));
    for (float& value : program.parameters) value = reader.f32("parameter value");
  }
  return program;
}

BankPreset readBank(FieldReader& reader, const std::string& path, bool hasChunk) {
  BankPreset bank;
  bank.hasChunk = hasChunk;
  const int32_t version = reader.i32("format version");
  bank.uniqueId = reader.i32("unique ID");
  bank.pluginVersion = reader.i32("plug-in version");
  const int32_t programCount = reader.i32("program count");
  if (version >= 2) {
    bank.currentProgram = reader.i32("current program");
    reader.skip(kBankReservedBytes - 4, "reserved bytes");
  } else {
    reader.skip(kBankReservedBytes, "reserved bytes");
  }
  if (hasChunk) {
    bank.chunk = reader.block(reader.count("chunk size", 1), "chunk");
    return bank;
  }
  if (programCount < 0) throw BadInput(path + ": negative program count " + std::to_string(programCount));
  for (int32_t i = 0; i < programCount; ++i) bank.programs.push_back(readProgram(reader, path));
  return bank;
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}
void putI32(std::vector<uint8_t>& out, int32_t value) { putU32(out, static_cast<uint32_t>(value)); }
// Byte by byte: GCC 12 warns falsely (-Wstringop-overflow) about a range insert here.
void putText(std::vector<uint8_t>& out, const char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(text[i]));
}

}  // namespace

PresetFile parsePresetFile(const std::vector<uint8_t>& bytes, const std::string& path) {
  FieldReader peek(bytes, path);
  expectContainer(peek, path);
  const std::string kind = peek.magic("file kind");
  PresetFile file;
  if (kind == "FxBk" || kind == "FBCh") {
    file.isBank = true;
    file.bank = readBank(peek, path, kind == "FBCh");
  } else {
    FieldReader reader(bytes, path);
    file.program = readProgram(reader, path);
  }
  return file;
}

std::vector<uint8_t> programFileBytes(const ProgramPreset& program) {
  std::vector<uint8_t> body;
  putText(body, program.hasChunk ? "FPCh" : "FxCk", 4);
  putI32(body, kFormatVersion);
  putI32(body, program.uniqueId);
  putI32(body, program.pluginVersion);
  putI32(body, program.hasChunk ? program.parameterCount : static_cast<int32_t>(program.parameters.size()));
  char name[kPresetNameBytes] = {};
  std::strncpy(name, program.name.c_str(), kPresetNameBytes - 1);
  putText(body, name, kPresetNameBytes);
  if (program.hasChunk) {
    putI32(body, static_cast<int32_t>(program.chunk.size()));
    body.insert(body.end(), program.chunk.begin(), program.chunk.end());
  } else {
    for (float value : program.parameters) {
      uint32_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      putU32(body, bits);
    }
  }
  std::vector<uint8_t> file;
  putText(file, "CcnK", 4);
  putI32(file, static_cast<int32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

std::string fourCharText(int32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<unsigned char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
    text += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '.';
  }
  return text;
}

}  // namespace fz::tool
