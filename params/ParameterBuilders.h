#pragma once
// Builders with which the parameter table is assembled.

#include <string>
#include <vector>

#include "params/Parameter.h"
#include "params/ParameterTable.h"

namespace fz {

Parameter makeChoiceParameter(const std::string& id, const std::string& name, const std::vector<std::string>& choices,
                              int defaultIndex);

// A read-only status value: Continuous 0..1, default 0, an output, not automatable, kept on a load.
int32_t addStatusParameter(ParameterTable& table, const std::string& id, const std::string& name);

// Names a device's parameters: id = tag + suffix, name = display name + " " + suffix.
struct DeviceParameterContext {
  std::string tag;
  std::string displayName;
  ParameterTable& table;
};

int32_t addDeviceParameter(DeviceParameterContext& context, Parameter parameterTemplate, const std::string& idSuffix,
                           const std::string& nameSuffix);

}  // namespace fz
