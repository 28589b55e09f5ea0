// The state chunk: every parameter's value keyed by its id, then the plug-in's own block.
//
//   "DRLP", version, count, count entries, own block length, own block
//   entry: id length L, L id bytes, plain value, normalized value (version 2 and above)
//
// Numbers are little-endian 32-bit, floats their IEEE 754 pattern.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "plugin/ByteOrder.h"
#include "plugin/Plugin.h"

using namespace fz;

namespace drel {
namespace {

constexpr uint8_t kChunkMagic[4] = {'D', 'R', 'L', 'P'};
constexpr uint32_t kChunkVersion = 2;
constexpr uint32_t kFirstVersionWithNormalized = 2;
constexpr size_t kHeaderSize = 12;
constexpr size_t kMaxIdLength = 255;

struct ChunkEntry {
  std::string_view id;
  float plain = 0.0f;
  bool hasNormalized = false;
  float normalized = 0.0f;
};

// Reads the entry at position and moves position past it; false when the chunk ends inside it.
bool readEntry(const uint8_t* bytes, size_t size, uint32_t version, size_t& position, ChunkEntry& entry) {
  if (position >= size) return false;
  const size_t idLength = bytes[position];
  const size_t plainAt = position + 1 + idLength;
  const bool hasNormalized = version >= kFirstVersionWithNormalized;
  const size_t end = plainAt + (hasNormalized ? 8 : 4);
  if (end > size) return false;
  entry.id = std::string_view(reinterpret_cast<const char*>(bytes + position + 1), idLength);
  entry.plain = readFloat32(bytes + plainAt);
  entry.hasNormalized = hasNormalized;
  entry.normalized = hasNormalized ? readFloat32(bytes + plainAt + 4) : 0.0f;
  position = end;
  return true;
}

// Index of the parameter with exactly this id, or -1. Chunks list their entries in index order,
// so the parameter after the previous match is looked at first.
int32_t findParameter(const ParameterTable& table, std::string_view id, int32_t likelyIndex) {
  if (table.contains(likelyIndex) && table.descriptor(likelyIndex).id == id) return likelyIndex;
  return table.indexOf(id);
}

// The cell value an entry restores. The normalized value restores the cell bit-exact, but only
// when it agrees with the plain value; otherwise (a changed range, a damaged value, an old
// version) the plain value is mapped anew.
float restoredNormalized(const Parameter& parameter, const ChunkEntry& entry) {
  if (entry.hasNormalized) {
    const float normalized = entry.normalized;
    const float tolerance = (std::fabs(entry.plain) + 1.0f) * 0.0001f;
    if (std::isfinite(normalized) && normalized >= 0.0f && normalized <= 1.0f &&
        std::fabs(parameter.fromNormalized(normalized) - entry.plain) <= tolerance) {
      return normalized;
    }
  }
  return std::clamp(parameter.toNormalized(entry.plain), 0.0f, 1.0f);
}

}  // namespace

ChunkView Plugin::getChunk() {
  chunkBuffer.clear();
  for (const uint8_t byte : kChunkMagic) chunkBuffer.push_back(byte);
  appendLittleEndian32(chunkBuffer, kChunkVersion);
  appendLittleEndian32(chunkBuffer, static_cast<uint32_t>(parameters.count()));
  for (int32_t i = 0; i < parameters.count(); ++i) {
    const Parameter& parameter = parameters.descriptor(i);
    const size_t idLength = std::min(parameter.id.size(), kMaxIdLength);
    chunkBuffer.push_back(static_cast<uint8_t>(idLength));
    chunkBuffer.insert(chunkBuffer.end(), parameter.id.begin(), parameter.id.begin() + idLength);
    // The cell is read once, so that both values describe the same moment while other threads
    // may be writing it.
    const float normalized = parameters.normalized(i);
    appendFloat32(chunkBuffer, parameter.fromNormalized(normalized));
    appendFloat32(chunkBuffer, normalized);
  }
  std::vector<uint8_t> ownBlock;
  writeState(ownBlock);
  appendLittleEndian32(chunkBuffer, static_cast<uint32_t>(ownBlock.size()));
  chunkBuffer.insert(chunkBuffer.end(), ownBlock.begin(), ownBlock.end());
  return ChunkView{chunkBuffer.data(), chunkBuffer.size()};
}

bool Plugin::setChunk(const void* data, size_t size) {
  ParsedChunk parsed;
  if (!parseChunk(data, size, parsed)) return false;
  const std::lock_guard<std::mutex> whole(stateWriteMutex);
  applyChunk(parsed);
  return true;
}

bool Plugin::parseChunk(const void* data, size_t size, ParsedChunk& parsed) const {
  if (data == nullptr || size < kHeaderSize) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (std::memcmp(bytes, kChunkMagic, sizeof kChunkMagic) != 0) return false;
  const uint32_t formatVersion = readLittleEndian32(bytes + 4);
  const uint32_t count = readLittleEndian32(bytes + 8);

  // A chunk cut inside an entry is refused before anything is taken from it, so a refused chunk
  // never leaves the plug-in half restored.
  ChunkEntry entry;
  size_t position = kHeaderSize;
  for (uint32_t k = 0; k < count; ++k) {
    if (!readEntry(bytes, size, formatVersion, position, entry)) return false;
  }
  const size_t entriesEnd = position;

  parsed.cells.clear();
  parsed.cells.reserve(count);
  position = kHeaderSize;
  int32_t likelyIndex = 0;
  for (uint32_t k = 0; k < count; ++k) {
    readEntry(bytes, size, formatVersion, position, entry);
    // A plain value that is not a number cannot be mapped; such an entry is skipped like an
    // unknown id.
    if (!std::isfinite(entry.plain)) continue;
    const int32_t index = findParameter(parameters, entry.id, likelyIndex);
    if (index < 0) continue;
    parsed.cells.emplace_back(index, restoredNormalized(parameters.descriptor(index), entry));
    likelyIndex = index + 1;
  }

  // A missing, empty or overlong own block is no error.
  parsed.ownBlock.clear();
  if (size - entriesEnd >= 4) {
    const uint32_t blockLength = readLittleEndian32(bytes + entriesEnd);
    const size_t blockStart = entriesEnd + 4;
    if (blockLength > 0 && blockLength <= size - blockStart) {
      parsed.ownBlock.assign(bytes + blockStart, bytes + blockStart + blockLength);
    }
  }
  return true;
}

void Plugin::applyChunk(const ParsedChunk& parsed) {
  for (const auto& [index, normalized] : parsed.cells) storeNormalized(index, normalized);
  if (!parsed.ownBlock.empty()) readState(parsed.ownBlock.data(), parsed.ownBlock.size());
  stateGeneration.fetch_add(1, std::memory_order_relaxed);
  resetPending.store(true, std::memory_order_release);
}

}  // namespace drel
