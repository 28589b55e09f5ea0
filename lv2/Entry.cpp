// The LV2 entry point: the descriptors of the two plug-ins in this library (the full edition and
// Frizzet Perform) and the C functions hosts call, each of which checks its handle before it
// reaches the instance.

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <cstring>
#include <iterator>
#include <new>

#include "lv2/Lv2Instance.h"
#include "lv2/Uris.h"

namespace drel::lv2 {
namespace {

Lv2Instance* instanceOf(LV2_Handle handle) { return static_cast<Lv2Instance*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* /*bundlePath*/,
                       const LV2_Feature* const* features) {
  const bool perform =
      descriptor != nullptr && descriptor->URI != nullptr && std::strcmp(descriptor->URI, uri::performPlugin) == 0;
  try {
    return new Lv2Instance(sampleRate, features, perform ? Edition::Perform : Edition::Full);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
  if (Lv2Instance* instance = instanceOf(handle)) instance->connectPort(port, data);
}

void activate(LV2_Handle handle) {
  if (Lv2Instance* instance = instanceOf(handle)) instance->activate();
}

void run(LV2_Handle handle, uint32_t frames) {
  if (Lv2Instance* instance = instanceOf(handle)) instance->run(frames);
}

void deactivate(LV2_Handle handle) {
  if (Lv2Instance* instance = instanceOf(handle)) instance->deactivate();
}

void cleanup(LV2_Handle handle) { delete instanceOf(handle); }

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t /*flags*/,
                      const LV2_Feature* const* /*features*/) {
  Lv2Instance* instance = instanceOf(handle);
  return instance != nullptr ? instance->save(store, state) : LV2_STATE_ERR_UNKNOWN;
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         uint32_t /*flags*/, const LV2_Feature* const* features) {
  Lv2Instance* instance = instanceOf(handle);
  return instance != nullptr ? instance->restore(retrieve, state, features) : LV2_STATE_ERR_UNKNOWN;
}

LV2_Worker_Status work(LV2_Handle handle, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle respondHandle,
                       uint32_t size, const void* data) {
  Lv2Instance* instance = instanceOf(handle);
  if (instance == nullptr || respond == nullptr) return LV2_WORKER_ERR_UNKNOWN;
  return instance->work(respond, respondHandle, size, data);
}

LV2_Worker_Status workResponse(LV2_Handle handle, uint32_t size, const void* data) {
  Lv2Instance* instance = instanceOf(handle);
  return instance != nullptr ? instance->workResponse(size, data) : LV2_WORKER_ERR_UNKNOWN;
}

constexpr LV2_State_Interface kStateInterface{save, restore};
constexpr LV2_Worker_Interface kWorkerInterface{work, workResponse, nullptr};

const void* extensionData(const char* uri) {
  if (uri == nullptr) return nullptr;
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &kStateInterface;
  if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &kWorkerInterface;
  return nullptr;
}

constexpr LV2_Descriptor kDescriptors[] = {
    {uri::plugin, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData},
    {uri::performPlugin, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData},
};

}  // namespace
}  // namespace drel::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index < std::size(drel::lv2::kDescriptors) ? &drel::lv2::kDescriptors[index] : nullptr;
}
