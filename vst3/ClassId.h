#pragma once
// The component's class ID, which never changes: made from the VST 2 edition's unique ID by the
// rule hosts use to find the VST 3 plug-in that replaces a VST 2 one in a project. Its 16 bytes
// are "VST", the four characters of the unique ID and the first nine bytes of the plug-in's name
// in lower case (0 past its end).

#include <cstdint>

#include "vst3/Vst3.h"

namespace drel::vst3 {

constexpr vst3::Uid classIdFromVst2Id(int32_t uniqueId, const char* name) {
  vst3::Uid uid{};
  uid.bytes[0] = 'V';
  uid.bytes[1] = 'S';
  uid.bytes[2] = 'T';
  const auto id = static_cast<uint32_t>(uniqueId);
  for (int i = 0; i < 4; ++i) uid.bytes[3 + i] = static_cast<uint8_t>(id >> (24 - 8 * i));
  bool ended = false;
  for (int i = 0; i < 9; ++i) {
    const char c = ended ? '\0' : name[i];
    if (c == '\0') ended = true;
    uid.bytes[7 + i] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return uid;
}

}  // namespace drel::vst3
