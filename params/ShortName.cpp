#include "params/ShortName.h"

#include "params/DeviceCatalog.h"
#include "params/ParameterLayout.h"

namespace fz {

std::optional<std::string> shortParameterName(const std::string& name, int32_t index) {
  if (name.size() <= kLongestShortName) return std::nullopt;
  const bool deviceBlock = index >= deviceBlockIndex(1, 0) && index < gateStepIndex(0);
  if (!deviceBlock) return std::nullopt;
  const int32_t device = (index - deviceBlockIndex(1, 0)) / kDeviceBlockSize + 1;
  const std::string deviceName = kDeviceNames[device];
  if (name.compare(0, deviceName.size(), deviceName) != 0) return std::nullopt;
  return kDeviceTags[device] + name.substr(deviceName.size());
}

}  // namespace fz
