#pragma once
// Little-endian numbers in byte streams. They are written and read one byte at a time, so a
// stream has the same bytes on every processor and for every build.

#include <bit>
#include <cstdint>
#include <vector>

namespace drel {

inline void appendLittleEndian32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A float travels as its 32-bit IEEE 754 pattern.
inline void appendFloat32(std::vector<uint8_t>& out, float value) {
  appendLittleEndian32(out, std::bit_cast<uint32_t>(value));
}

inline uint32_t readLittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline float readFloat32(const uint8_t* bytes) { return std::bit_cast<float>(readLittleEndian32(bytes)); }

}  // namespace drel
