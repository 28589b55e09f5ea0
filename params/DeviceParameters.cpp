#include "params/DeviceParameters.h"

namespace fz {

namespace {

constexpr SlotInfo kNoSlot{};

}  // namespace

const SlotInfo& deviceSlot(int32_t d, int32_t k) {
  if (d < 0 || d >= kDeviceTypeCount || k < 0 || k >= kDeviceSlotCount) return kNoSlot;
  const DeviceDescription& device = kDevices[d];
  const auto slot = static_cast<size_t>(k);
  return slot < device.slots.size() ? device.slots[slot] : device.unusedSlot;
}

const char* deviceParameterName(int32_t d, int32_t k) { return deviceSlot(d, k).name; }

std::span<const char* const> deviceChoices(int32_t d, int32_t k) { return deviceSlot(d, k).choices; }

int32_t deviceChoiceCount(int32_t d, int32_t k) { return static_cast<int32_t>(deviceChoices(d, k).size()); }

float deviceDefault(int32_t d, int32_t k) { return deviceSlot(d, k).defaultValue; }

}  // namespace fz
