#include "vst3/Factory.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "plugin/PluginFactory.h"
#include "vst3/ClassId.h"
#include "vst3/Utf16.h"
#include "vst3/Vst3Instance.h"

using namespace fz;

namespace drel::vst3 {
namespace {

constexpr const char* kSubCategories = "Fx";
constexpr const char* kSdkVersion = "VST 3.7.0";

std::string versionText(int32_t version) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d", version / 1000, version / 100 % 10, version % 100);
  return text;
}

}  // namespace

const PluginIdentity& pluginIdentity() {
  // A copy: the instance it came from is gone, but the identity's texts are the plug-in's constants.
  static const PluginIdentity identity = [] {
    std::unique_ptr<Plugin> probe = createPlugin(WorkThread::Host);
    return probe->identity();
  }();
  return identity;
}

vst3::Uid componentClassId() {
  const PluginIdentity& identity = pluginIdentity();
  return classIdFromVst2Id(identity.uniqueId, identity.name);
}

namespace {

// What both class records say of the one class.
template <typename ClassInfo>
ClassInfo classInfo() {
  ClassInfo info{};
  const vst3::Uid cid = componentClassId();
  std::memcpy(info.cid, cid.bytes, sizeof info.cid);
  info.cardinality = vst3::kManyInstances;
  copyUtf8(info.category, sizeof info.category, vst3::kAudioEffectClass);
  copyUtf8(info.name, sizeof info.name, pluginIdentity().name);
  return info;
}

}  // namespace

vst3::tresult Factory::queryInterface(const char* iid, void** object) {
  if (object == nullptr) return vst3::kInvalidArgument;
  if (vst3::sameUid(iid, vst3::kFUnknownIid) || vst3::sameUid(iid, vst3::kIPluginFactoryIid) ||
      vst3::sameUid(iid, vst3::kIPluginFactory2Iid)) {
    *object = this;
    return vst3::kResultOk;
  }
  *object = nullptr;
  return vst3::kNoInterface;
}

vst3::tresult Factory::getFactoryInfo(vst3::PFactoryInfo* info) {
  if (info == nullptr) return vst3::kInvalidArgument;
  try {
    *info = vst3::PFactoryInfo{};
    copyUtf8(info->vendor, sizeof info->vendor, pluginIdentity().vendor);
    info->flags = vst3::kFactoryNoFlags;
    return vst3::kResultOk;
  } catch (...) {
    return vst3::kInternalError;
  }
}

vst3::tresult Factory::getClassInfo(int32_t index, vst3::PClassInfo* info) {
  if (index != 0 || info == nullptr) return vst3::kInvalidArgument;
  try {
    *info = classInfo<vst3::PClassInfo>();
    return vst3::kResultOk;
  } catch (...) {
    return vst3::kInternalError;
  }
}

vst3::tresult Factory::getClassInfo2(int32_t index, vst3::PClassInfo2* info) {
  if (index != 0 || info == nullptr) return vst3::kInvalidArgument;
  try {
    *info = classInfo<vst3::PClassInfo2>();
    copyUtf8(info->subCategories, sizeof info->subCategories, kSubCategories);
    copyUtf8(info->vendor, sizeof info->vendor, pluginIdentity().vendor);
    copyUtf8(info->version, sizeof info->version, versionText(pluginIdentity().version));
    copyUtf8(info->sdkVersion, sizeof info->sdkVersion, kSdkVersion);
    return vst3::kResultOk;
  } catch (...) {
    return vst3::kInternalError;
  }
}

vst3::tresult Factory::createInstance(vst3::FIDString cid, vst3::FIDString iid, void** object) {
  if (object == nullptr) return vst3::kInvalidArgument;
  *object = nullptr;
  if (cid == nullptr || iid == nullptr) return vst3::kInvalidArgument;
  try {
    if (!vst3::sameUid(cid, componentClassId())) return vst3::kNoInterface;
    auto* instance = new Vst3Instance(createPlugin(WorkThread::Own));
    // The host's reference comes from queryInterface; the one it was made with goes.
    const vst3::tresult result = instance->queryInterface(iid, object);
    instance->release();
    return result;
  } catch (...) {
    return vst3::kOutOfMemory;
  }
}

}  // namespace drel::vst3
