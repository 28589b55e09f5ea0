// Frizzet's own block in the state chunk: "FRZ1", the name length n, n bytes of the current name.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "plugin/Frizzet.h"

namespace fz {

namespace {

constexpr uint8_t kStateMagic[4] = {'F', 'R', 'Z', '1'};
constexpr size_t kStateHeaderSize = 5;
constexpr size_t kMaxStoredNameLength = 200;

}  // namespace

void Frizzet::writeState(std::vector<uint8_t>& out) {
  const std::string name = currentName.load();
  const size_t nameLength = std::min(name.size(), kMaxStoredNameLength);
  out.assign(std::begin(kStateMagic), std::end(kStateMagic));
  out.push_back(static_cast<uint8_t>(nameLength));
  out.insert(out.end(), name.begin(), name.begin() + nameLength);
}

void Frizzet::readState(const uint8_t* bytes, size_t size) {
  // The restored Bank and Program selection counts as applied, whatever the block holds, so the
  // library worker does not load a library program over the restored values.
  skipReload.store(true, std::memory_order_release);
  if (bytes == nullptr || size < kStateHeaderSize) return;
  if (std::memcmp(bytes, kStateMagic, sizeof kStateMagic) != 0) return;
  const size_t nameLength = bytes[4];
  if (size < kStateHeaderSize + nameLength) return;
  currentName.store(std::string_view(reinterpret_cast<const char*>(bytes + kStateHeaderSize), nameLength));
}

}  // namespace fz
