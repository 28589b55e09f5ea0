#pragma once
// The plug-in factory the host gets from GetPluginFactory: one class, the component, which is its
// own edit controller. A single object for the library's lifetime; its reference count is not
// what keeps it.

#include "plugin/Plugin.h"
#include "vst3/Vst3.h"

namespace drel::vst3 {

class Factory final : public vst3::IPluginFactory2 {
 public:
  Factory() = default;
  Factory(const Factory&) = delete;
  Factory& operator=(const Factory&) = delete;

  vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }

  vst3::tresult getFactoryInfo(vst3::PFactoryInfo* info) override;
  int32_t countClasses() override { return 1; }
  vst3::tresult getClassInfo(int32_t index, vst3::PClassInfo* info) override;
  vst3::tresult createInstance(vst3::FIDString cid, vst3::FIDString iid, void** object) override;
  vst3::tresult getClassInfo2(int32_t index, vst3::PClassInfo2* info) override;
};

// What the plug-in says about itself, read once from an instance that runs no background work.
const PluginIdentity& pluginIdentity();
// The component's class ID.
vst3::Uid componentClassId();

}  // namespace drel::vst3
