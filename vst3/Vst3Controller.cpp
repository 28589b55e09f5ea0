// The component as its own edit controller: the parameters with their roles, their texts both
// ways, the bypass and program-change parameters, and the factory programs as a program list.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "params/ShortName.h"
#include "vst3/Guarded.h"
#include "vst3/Utf16.h"
#include "vst3/Vst3Instance.h"

using namespace fz;

namespace drel::vst3 {
namespace {

constexpr size_t kStringUnits = 128;

// Choices and whole numbers step through their values; a toggle has two.
int32_t stepCount(const Parameter& parameter) {
  switch (parameter.kind) {
    case ParameterKind::Choice: return std::max(static_cast<int32_t>(parameter.choices.size()) - 1, 1);
    case ParameterKind::Integer: return std::max(static_cast<int32_t>(std::lround(parameter.max - parameter.min)), 1);
    case ParameterKind::Toggle: return 1;
    case ParameterKind::Continuous: return 0;
  }
  return 0;
}

int32_t parameterFlags(const Parameter& parameter) {
  if (parameter.output) return vst3::kIsReadOnly;
  int32_t flags = parameter.automatable ? vst3::kCanAutomate : 0;
  if (parameter.kind == ParameterKind::Choice) flags |= vst3::kIsList;
  return flags;
}

}  // namespace

// The component's values are the controller's: there is nothing to read.
vst3::tresult Vst3Instance::setComponentState(vst3::IBStream* state) {
  return state == nullptr ? vst3::kInvalidArgument : vst3::kResultOk;
}

int32_t Vst3Instance::getParameterCount() { return plugin->parameters.count() + 2; }

vst3::tresult Vst3Instance::getParameterInfo(int32_t paramIndex, vst3::ParameterInfo& info) {
  return guarded([&]() -> vst3::tresult {
    const int32_t count = plugin->parameters.count();
    if (paramIndex < 0 || paramIndex >= count + 2) return vst3::kInvalidArgument;
    info = vst3::ParameterInfo{};
    info.unitId = vst3::kRootUnitId;
    if (paramIndex == count) {
      info.id = kBypassParamId;
      copyUtf16(info.title, kStringUnits, "Bypass");
      copyUtf16(info.shortTitle, kStringUnits, "Bypass");
      info.stepCount = 1;
      info.flags = vst3::kCanAutomate | vst3::kIsBypass;
      return vst3::kResultOk;
    }
    if (paramIndex == count + 1) {
      info.id = kProgramParamId;
      copyUtf16(info.title, kStringUnits, "Program");
      copyUtf16(info.shortTitle, kStringUnits, "Program");
      info.stepCount = std::max(programCount() - 1, 1);
      info.flags = vst3::kIsProgramChange | vst3::kIsList;
      return vst3::kResultOk;
    }
    const Parameter& parameter = plugin->parameters.descriptor(paramIndex);
    info.id = static_cast<vst3::ParamID>(paramIndex);
    copyUtf16(info.title, kStringUnits, parameter.name);
    copyUtf16(info.shortTitle, kStringUnits, shortParameterName(parameter.name, paramIndex).value_or(parameter.name));
    copyUtf16(info.units, kStringUnits, parameter.label);
    info.stepCount = stepCount(parameter);
    info.defaultNormalizedValue = parameter.toNormalized(parameter.defaultValue);
    info.flags = parameterFlags(parameter);
    return vst3::kResultOk;
  });
}

vst3::tresult Vst3Instance::getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                  vst3::String128 string) {
  return guarded([&]() -> vst3::tresult {
    if (string == nullptr || !std::isfinite(valueNormalized)) return vst3::kInvalidArgument;
    const auto normalized = static_cast<float>(std::clamp(valueNormalized, 0.0, 1.0));
    if (id == kBypassParamId) {
      copyUtf16(string, kStringUnits, normalized >= 0.5f ? "On" : "Off");
      return vst3::kResultOk;
    }
    if (id == kProgramParamId) {
      const int32_t count = programCount();
      if (count < 1) return vst3::kResultFalse;
      const auto index = static_cast<size_t>(std::lround(normalized * float(std::max(count - 1, 1))));
      copyUtf16(string, kStringUnits, plugin->programList()[std::min(index, size_t(count - 1))].name);
      return vst3::kResultOk;
    }
    const auto index = static_cast<int32_t>(id);
    if (id >= static_cast<vst3::ParamID>(plugin->parameters.count())) return vst3::kInvalidArgument;
    char text[kTextBufferSize];
    plugin->displayTextOf(index, plugin->parameters.descriptor(index).fromNormalized(normalized), text);
    copyUtf16(string, kStringUnits, text);
    return vst3::kResultOk;
  });
}

vst3::tresult Vst3Instance::getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                  vst3::ParamValue& valueNormalized) {
  return guarded([&]() -> vst3::tresult {
    if (string == nullptr || id >= static_cast<vst3::ParamID>(plugin->parameters.count())) {
      return vst3::kInvalidArgument;
    }
    const auto index = static_cast<int32_t>(id);
    const std::optional<float> plain = plugin->plainFromText(index, utf8FromUtf16(string, kStringUnits));
    if (!plain) return vst3::kResultFalse;
    valueNormalized = plugin->parameters.descriptor(index).toNormalized(*plain);
    return vst3::kResultOk;
  });
}

vst3::ParamValue Vst3Instance::normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) {
  if (!std::isfinite(valueNormalized)) return 0.0;
  const auto normalized = static_cast<float>(std::clamp(valueNormalized, 0.0, 1.0));
  if (id == kProgramParamId) return std::round(normalized * float(std::max(programCount() - 1, 1)));
  if (id >= static_cast<vst3::ParamID>(plugin->parameters.count())) return normalized;
  return plugin->parameters.descriptor(static_cast<int32_t>(id)).fromNormalized(normalized);
}

vst3::ParamValue Vst3Instance::plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) {
  if (!std::isfinite(plainValue)) return 0.0;
  if (id == kProgramParamId) return std::clamp(plainValue / double(std::max(programCount() - 1, 1)), 0.0, 1.0);
  if (id >= static_cast<vst3::ParamID>(plugin->parameters.count())) return std::clamp(plainValue, 0.0, 1.0);
  return plugin->parameters.descriptor(static_cast<int32_t>(id)).toNormalized(static_cast<float>(plainValue));
}

vst3::ParamValue Vst3Instance::getParamNormalized(vst3::ParamID id) {
  if (id == kBypassParamId) return bypassValue.load(std::memory_order_relaxed);
  if (id == kProgramParamId) return double(plugin->currentProgramIndex()) / double(std::max(programCount() - 1, 1));
  if (id >= static_cast<vst3::ParamID>(plugin->parameters.count())) return 0.0;
  return plugin->parameters.normalized(static_cast<int32_t>(id));
}

// The controller's view of a value the host set: the processor gets the value itself in its next
// block (hosts send both), and the view is the value the processor holds, so nothing is stored
// here; storing it twice would fire a trigger twice. A program change is the exception: it is a
// whole state, which the audio thread cannot write (it takes the state lock), so the controller
// selects the program, and only when it names another one: hosts also set every parameter back to
// the value they read, which must not undo a restored state.
vst3::tresult Vst3Instance::setParamNormalized(vst3::ParamID id, vst3::ParamValue value) {
  return guarded([&]() -> vst3::tresult {
    if (!std::isfinite(value)) return vst3::kInvalidArgument;
    if (id == kProgramParamId) {
      const auto index = static_cast<int32_t>(std::lround(normalizedParamToPlain(id, value)));
      if (index == plugin->currentProgramIndex()) return vst3::kResultOk;
      // The host hears of the program's values as output changes of the next block: a restart
      // asked for from inside the host's own call would call the host back while it is busy.
      plugin->setProgram(index);
      return vst3::kResultOk;
    }
    const bool known = id == kBypassParamId || id < static_cast<vst3::ParamID>(plugin->parameters.count());
    return known ? vst3::kResultOk : vst3::kInvalidArgument;
  });
}

vst3::tresult Vst3Instance::setComponentHandler(vst3::IComponentHandler* newHandler) {
  if (newHandler == handler) return vst3::kResultOk;
  if (newHandler != nullptr) newHandler->addRef();
  if (handler != nullptr) handler->release();
  handler = newHandler;
  return vst3::kResultOk;
}

void* Vst3Instance::createView(vst3::FIDString /*name*/) { return nullptr; }

int32_t Vst3Instance::getUnitCount() { return 1; }

vst3::tresult Vst3Instance::getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) {
  return guarded([&]() -> vst3::tresult {
    if (unitIndex != 0) return vst3::kInvalidArgument;
    info = vst3::UnitInfo{};
    info.id = vst3::kRootUnitId;
    info.parentUnitId = vst3::kNoParentUnitId;
    copyUtf16(info.name, kStringUnits, "Root");
    info.programListId = programCount() > 0 ? kFactoryProgramList : vst3::kNoProgramListId;
    return vst3::kResultOk;
  });
}

int32_t Vst3Instance::getProgramListCount() { return programCount() > 0 ? 1 : 0; }

vst3::tresult Vst3Instance::getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) {
  return guarded([&]() -> vst3::tresult {
    if (listIndex != 0 || programCount() < 1) return vst3::kInvalidArgument;
    info = vst3::ProgramListInfo{};
    info.id = kFactoryProgramList;
    copyUtf16(info.name, kStringUnits, "Factory");
    info.programCount = programCount();
    return vst3::kResultOk;
  });
}

vst3::tresult Vst3Instance::getProgramName(vst3::ProgramListID listId, int32_t programIndex, vst3::String128 name) {
  return guarded([&]() -> vst3::tresult {
    if (listId != kFactoryProgramList || programIndex < 0 || programIndex >= programCount() || name == nullptr) {
      return vst3::kInvalidArgument;
    }
    copyUtf16(name, kStringUnits, plugin->programList()[static_cast<size_t>(programIndex)].name);
    return vst3::kResultOk;
  });
}

vst3::tresult Vst3Instance::getProgramInfo(vst3::ProgramListID /*listId*/, int32_t /*programIndex*/,
                                           const char* /*attributeId*/, vst3::String128 /*attributeValue*/) {
  return vst3::kResultFalse;
}

vst3::tresult Vst3Instance::hasProgramPitchNames(vst3::ProgramListID /*listId*/, int32_t /*programIndex*/) {
  return vst3::kResultFalse;
}

vst3::tresult Vst3Instance::getProgramPitchName(vst3::ProgramListID /*listId*/, int32_t /*programIndex*/,
                                                int16_t /*midiPitch*/, vst3::String128 /*name*/) {
  return vst3::kResultFalse;
}

vst3::UnitID Vst3Instance::getSelectedUnit() { return vst3::kRootUnitId; }

vst3::tresult Vst3Instance::selectUnit(vst3::UnitID unitId) {
  return unitId == vst3::kRootUnitId ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult Vst3Instance::getUnitByBus(int32_t /*type*/, int32_t /*direction*/, int32_t /*busIndex*/,
                                         int32_t /*channel*/, vst3::UnitID& unitId) {
  unitId = vst3::kRootUnitId;
  return vst3::kResultOk;
}

vst3::tresult Vst3Instance::setUnitProgramData(int32_t /*listOrUnitId*/, int32_t /*programIndex*/,
                                               vst3::IBStream* /*data*/) {
  return vst3::kNotImplemented;
}

}  // namespace drel::vst3
