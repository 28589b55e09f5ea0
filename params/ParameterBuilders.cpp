#include "params/ParameterBuilders.h"

namespace fz {

Parameter makeChoiceParameter(const std::string& id, const std::string& name, const std::vector<std::string>& choices,
                              int defaultIndex) {
  Parameter p;
  p.kind = ParameterKind::Choice;
  p.id = id;
  p.name = name;
  p.choices = choices;
  p.min = 0.0f;
  p.max = choices.empty() ? 0.0f : static_cast<float>(choices.size() - 1);
  p.defaultValue = static_cast<float>(defaultIndex);
  return p;
}

int32_t addStatusParameter(ParameterTable& table, const std::string& id, const std::string& name) {
  Parameter p;
  p.id = id;
  p.name = name;
  p.automatable = false;
  p.output = true;
  p.keptOnLoad = true;
  return table.add(p);
}

int32_t addDeviceParameter(DeviceParameterContext& context, Parameter parameterTemplate, const std::string& idSuffix,
                           const std::string& nameSuffix) {
  parameterTemplate.id = context.tag + idSuffix;
  parameterTemplate.name = context.displayName + " " + nameSuffix;
  return context.table.add(parameterTemplate);
}

}  // namespace fz
