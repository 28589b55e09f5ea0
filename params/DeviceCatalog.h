#pragma once
// Every device kind's description, indexed by DeviceType: the one list a new device joins (its
// parameter layout block, value texts, step times and history follow from its row).

#include <array>
#include <cstdint>
#include <iterator>

#include "params/DeviceDescription.h"
#include "params/devices/DelaySlots.h"
#include "params/devices/DistortionSlots.h"
#include "params/devices/GaterSlots.h"
#include "params/devices/LofiSlots.h"
#include "params/devices/ModulatorSlots.h"
#include "params/devices/RetriggerSlots.h"
#include "params/devices/ReverserSlots.h"
#include "params/devices/ShufflerSlots.h"
#include "params/devices/StretcherSlots.h"
#include "params/devices/TapeStopSlots.h"

namespace fz {

// The Randomizer lends its steps to another device: it has a step row, a mute and a Dice, but no
// slots and no block of parameters.
inline constexpr DeviceDescription kRandomizerDevice = {
    .type = DeviceType::Randomizer, .name = "Randomizer", .tag = "RND"};

inline constexpr DeviceDescription kDevices[] = {
    kRandomizerDevice, kModulatorDevice,  kTapeStopDevice, kRetriggerDevice, kReverserDevice, kStretcherDevice,
    kLofiDevice,       kDistortionDevice, kGaterDevice,    kDelayDevice,     kShufflerDevice,
};

constexpr int32_t kDeviceTypeCount = static_cast<int32_t>(std::size(kDevices));  // including the Randomizer
constexpr int32_t kEffectDeviceCount = kDeviceTypeCount - 1;
constexpr int32_t kDeviceSlotCount = 7;  // slots in every device's block

constexpr bool catalogInTypeOrder() {
  for (int32_t d = 0; d < kDeviceTypeCount; ++d) {
    if (kDevices[d].type != d || kDevices[d].slots.size() > size_t{kDeviceSlotCount}) return false;
  }
  return kDevices[DeviceType::Randomizer].slots.empty();
}
static_assert(catalogInTypeOrder(), "row d describes DeviceType d, with at most seven slots");

// The display names and tags of the device kinds, in DeviceType order.
inline constexpr std::array<const char*, kDeviceTypeCount> kDeviceNames = [] {
  std::array<const char*, kDeviceTypeCount> names{};
  for (int32_t d = 0; d < kDeviceTypeCount; ++d) names[d] = kDevices[d].name;
  return names;
}();
inline constexpr std::array<const char*, kDeviceTypeCount> kDeviceTags = [] {
  std::array<const char*, kDeviceTypeCount> tags{};
  for (int32_t d = 0; d < kDeviceTypeCount; ++d) tags[d] = kDevices[d].tag;
  return tags;
}();

}  // namespace fz
