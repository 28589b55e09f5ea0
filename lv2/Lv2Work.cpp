// The host's worker: the library scan and the reading of bank files happen there; what they
// change is applied on the audio thread, in workResponse, as are restored states.

#include <cstring>

#include "lv2/Lv2Instance.h"
#include "lv2/WorkMessage.h"

namespace drel::lv2 {

namespace {

bool readMessage(uint32_t size, const void* data, WorkMessage& message) {
  if (data == nullptr || size != sizeof message) return false;
  std::memcpy(&message, data, sizeof message);
  return true;
}

}  // namespace

LV2_Worker_Status Lv2Instance::work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                                    uint32_t size, const void* data) {
  retired.freeAll();
  WorkMessage message;
  if (!readMessage(size, data, message)) return LV2_WORKER_ERR_UNKNOWN;
  switch (message.job) {
    case WorkJob::Scan:
      if (library != nullptr) library->start();
      return LV2_WORKER_SUCCESS;
    case WorkJob::Load:
      if (library != nullptr) library->run(message.load);
      break;
    case WorkJob::Restore: break;
  }
  const LV2_Worker_Status status = respond(handle, sizeof message, &message);
  // The answer never reaches the audio thread. A restored state waits on for the next restore or
  // deactivate.
  if (status != LV2_WORKER_SUCCESS && message.job == WorkJob::Load) {
    uint32_t request = message.request;
    loadRequest.compare_exchange_strong(request, 0, std::memory_order_acq_rel);
  }
  return status;
}

LV2_Worker_Status Lv2Instance::workResponse(uint32_t size, const void* data) noexcept {
  WorkMessage message;
  if (!readMessage(size, data, message)) return LV2_WORKER_ERR_UNKNOWN;
  switch (message.job) {
    case WorkJob::Scan: break;
    case WorkJob::Load:
      if (message.request == 0 || message.request != loadRequest.load(std::memory_order_acquire)) break;
      loadRequest.store(0, std::memory_order_release);
      if (message.load.done && library != nullptr &&
          message.generation == restoreGeneration.load(std::memory_order_relaxed)) {
        library->apply();
        changedOwnValues();
      }
      break;
    case WorkJob::Restore:
      if (RestoredState* state = pendingRestore.answer(message.request, retired)) {
        swapIn(*state);
        retired.retire(state);
      }
      break;
  }
  return LV2_WORKER_SUCCESS;
}

}  // namespace drel::lv2
