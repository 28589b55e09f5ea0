#pragma once
// State chunks built and taken apart byte by byte for the tests, independently of the plug-in's
// own reading and writing code.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fz::testing {

using Bytes = std::vector<uint8_t>;

inline void appendU32(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 16) & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 24) & 0xFF));
}

inline void appendFloat(Bytes& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  appendU32(out, bits);
}

inline uint32_t readU32(const Bytes& bytes, size_t at) {
  return static_cast<uint32_t>(bytes.at(at)) | static_cast<uint32_t>(bytes.at(at + 1)) << 8 |
         static_cast<uint32_t>(bytes.at(at + 2)) << 16 | static_cast<uint32_t>(bytes.at(at + 3)) << 24;
}

inline float readFloat(const Bytes& bytes, size_t at) {
  const uint32_t bits = readU32(bytes, at);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// "DRLP", version and entry count.
inline Bytes header(uint32_t version, uint32_t count) {
  Bytes out = {'D', 'R', 'L', 'P'};
  appendU32(out, version);
  appendU32(out, count);
  return out;
}

// An entry of a version 0 or 1 chunk: id and plain value.
inline void appendEntry(Bytes& out, const std::string& id, float plain) {
  out.push_back(static_cast<uint8_t>(id.size()));
  out.insert(out.end(), id.begin(), id.end());
  appendFloat(out, plain);
}

// An entry of a version 2 chunk: id, plain and normalized value.
inline void appendEntry(Bytes& out, const std::string& id, float plain, float normalized) {
  appendEntry(out, id, plain);
  appendFloat(out, normalized);
}

inline void appendOwnBlock(Bytes& out, const Bytes& block) {
  appendU32(out, static_cast<uint32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
}

// Frizzet's own block: "FRZ1", the name length and the name.
inline Bytes frizzetBlock(const std::string& name) {
  Bytes out = {'F', 'R', 'Z', '1', static_cast<uint8_t>(name.size())};
  for (const char c : name) out.push_back(static_cast<uint8_t>(c));
  return out;
}

struct Entry {
  std::string id;
  float plain = 0.0f;
  float normalized = 0.0f;
};

struct ParsedChunk {
  std::string magic;
  uint32_t version = 0;
  std::vector<Entry> entries;
  Bytes ownBlock;
  size_t unreadBytes = 0;  // bytes after the own block
};

// Takes apart a complete version 2 chunk; throws std::out_of_range when it is cut short.
inline ParsedChunk parse(const Bytes& bytes) {
  ParsedChunk chunk;
  chunk.magic.assign(bytes.begin(), bytes.begin() + std::min<size_t>(4, bytes.size()));
  chunk.version = readU32(bytes, 4);
  const uint32_t count = readU32(bytes, 8);
  size_t at = 12;
  for (uint32_t k = 0; k < count; ++k) {
    Entry entry;
    const size_t idLength = bytes.at(at);
    entry.id.assign(reinterpret_cast<const char*>(&bytes.at(at + 1)), idLength);
    entry.plain = readFloat(bytes, at + 1 + idLength);
    entry.normalized = readFloat(bytes, at + 5 + idLength);
    chunk.entries.push_back(entry);
    at += 9 + idLength;
  }
  const uint32_t blockLength = readU32(bytes, at);
  at += 4;
  if (at + blockLength > bytes.size()) throw std::out_of_range("own block cut short");
  chunk.ownBlock.assign(bytes.begin() + static_cast<ptrdiff_t>(at),
                        bytes.begin() + static_cast<ptrdiff_t>(at + blockLength));
  chunk.unreadBytes = bytes.size() - at - blockLength;
  return chunk;
}

inline Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fz::testing
