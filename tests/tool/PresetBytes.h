#pragma once
// Files put together by the tests themselves, field by field from the published layouts: program
// (.fxp) and bank (.fxb) files, with every number big-endian and names in 28 zero-padded bytes,
// and (with the same big-endian fields) Standard MIDI Files.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fz::tooltest {

class BigEndianBytes {
 public:
  BigEndianBytes& u32(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
  }
  BigEndianBytes& u16(uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
    return *this;
  }
  BigEndianBytes& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
  BigEndianBytes& f32(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
  }
  BigEndianBytes& text(const std::string& characters) {
    bytes.insert(bytes.end(), characters.begin(), characters.end());
    return *this;
  }
  BigEndianBytes& padded(const std::string& characters, size_t size) {
    std::string field = characters.substr(0, size);
    field.resize(size, '\0');
    return text(field);
  }
  BigEndianBytes& raw(const std::vector<uint8_t>& data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  const std::vector<uint8_t>& data() const { return bytes; }

 private:
  std::vector<uint8_t> bytes;
};

inline int32_t idOf(const char* four) {
  return static_cast<int32_t>((static_cast<uint32_t>(four[0]) << 24) | (static_cast<uint32_t>(four[1]) << 16) |
                              (static_cast<uint32_t>(four[2]) << 8) | static_cast<uint32_t>(four[3]));
}

// "CcnK", the byte count of everything after it, then the body.
inline std::vector<uint8_t> container(const std::vector<uint8_t>& body) {
  return BigEndianBytes().text("CcnK").i32(static_cast<int32_t>(body.size())).raw(body).data();
}

// A program file with parameter values ("FxCk").
inline std::vector<uint8_t> valuesProgram(const char* id, int32_t version, const std::string& name,
                                          const std::vector<float>& values) {
  BigEndianBytes body;
  body.text("FxCk").i32(1).i32(idOf(id)).i32(version).i32(static_cast<int32_t>(values.size())).padded(name, 28);
  for (float value : values) body.f32(value);
  return container(body.data());
}

// A bank file of such programs ("FxBk", format version 2 with the current program).
inline std::vector<uint8_t> valuesBank(const char* id, int32_t version, int32_t currentProgram,
                                       const std::vector<std::vector<uint8_t>>& programs) {
  BigEndianBytes body;
  body.text("FxBk").i32(2).i32(idOf(id)).i32(version).i32(static_cast<int32_t>(programs.size()));
  body.i32(currentProgram).raw(std::vector<uint8_t>(124, 0));
  for (const std::vector<uint8_t>& program : programs) body.raw(program);
  return container(body.data());
}

}  // namespace fz::tooltest
