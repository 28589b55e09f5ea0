// The state through the LV2 State extension: the state chunk of the VST 2 edition byte for byte
// (so a session can move between editions), and the port values last seen. A restore reads and
// checks everything aside and hands it to the audio thread through the host's worker, which the
// host must offer while the plug-in runs (state:threadSafeRestore); otherwise no block runs and
// the state is swapped in at once.

#include <lv2/atom/atom.h>

#include <cstring>
#include <memory>
#include <utility>

#include "lv2/Features.h"
#include "lv2/Lv2Instance.h"
#include "lv2/WorkMessage.h"

namespace drel::lv2 {

namespace {

constexpr uint32_t kStoredFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;

struct PortValuesAtom {
  LV2_Atom_Vector_Body body;
  float values[fz::kParameterCount];
};

}  // namespace

LV2_State_Status Lv2Instance::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
  if (!hasMap || store == nullptr) return LV2_STATE_ERR_NO_FEATURE;
  retired.freeAll();
  const drel::ChunkView chunk = plugin->getChunk();
  PortValuesAtom seen{};
  seen.body.child_size = sizeof(float);
  seen.body.child_type = urids.atomFloat;
  const std::array<float, fz::kParameterCount> values = ports.seenValues();
  std::memcpy(seen.values, values.data(), sizeof seen.values);
  const int32_t version = kLv2StateVersion;

  LV2_State_Status status = store(handle, urids.chunk, chunk.data, chunk.size, urids.atomChunk, kStoredFlags);
  if (status == LV2_STATE_SUCCESS)
    status = store(handle, urids.portValues, &seen, sizeof seen, urids.atomVector, kStoredFlags);
  if (status == LV2_STATE_SUCCESS)
    status = store(handle, urids.stateVersion, &version, sizeof version, urids.atomInt, kStoredFlags);
  return status;
}

LV2_State_Status Lv2Instance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                      const LV2_Feature* const* features) {
  if (!hasMap || retrieve == nullptr) return LV2_STATE_ERR_NO_FEATURE;
  retired.freeAll();
  auto state = std::make_unique<RestoredState>();
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;

  // A missing key keeps what the plug-in holds: hosts restore port-only presets this way too.
  if (const void* chunk = retrieve(handle, urids.chunk, &size, &type, &flags)) {
    if (type != urids.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    if (!plugin->parseChunk(chunk, size, state->chunk)) return LV2_STATE_ERR_UNKNOWN;
    state->hasChunk = true;
  }
  if (const void* seen = retrieve(handle, urids.portValues, &size, &type, &flags)) {
    const auto* vector = static_cast<const LV2_Atom_Vector_Body*>(seen);
    if (type != urids.atomVector || size < sizeof *vector || vector->child_type != urids.atomFloat ||
        vector->child_size != sizeof(float)) {
      return LV2_STATE_ERR_BAD_TYPE;
    }
    // A state of fewer ports keeps the values seen of the others.
    state->portValues = ports.seenValues();
    const size_t count = std::min((size - sizeof *vector) / sizeof(float), state->portValues.size());
    std::memcpy(state->portValues.data(), vector + 1, count * sizeof(float));
    state->portValuesStored = count;
    state->hasPortValues = true;
  }
  if (!state->hasChunk && !state->hasPortValues) return LV2_STATE_SUCCESS;

  // A restore whose answer never came is applied first, so that both count.
  const std::unique_ptr<RestoredState> earlier = pendingRestore.takeWaiting();
  const auto* stateSchedule = static_cast<const LV2_Worker_Schedule*>(findFeature(features, LV2_WORKER__schedule));
  if (!active.load(std::memory_order_acquire) || stateSchedule == nullptr) {
    if (earlier) swapIn(*earlier);
    swapIn(*state);
    return LV2_STATE_SUCCESS;
  }
  if (earlier) state->keepFrom(std::move(*earlier));
  WorkMessage message{WorkJob::Restore};
  message.request = nextRequest();
  state->request = message.request;
  pendingRestore.wait(std::move(state));
  if (stateSchedule->schedule_work(stateSchedule->handle, sizeof message, &message) != LV2_WORKER_SUCCESS) {
    pendingRestore.withdraw(message.request);
    return LV2_STATE_ERR_UNKNOWN;
  }
  return LV2_STATE_SUCCESS;
}

void Lv2Instance::swapIn(const RestoredState& state) noexcept {
  if (state.hasChunk) plugin->applyChunk(state.chunk);
  if (state.hasPortValues) ports.restoreSeenValues(state.portValues);
  restoreGeneration.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace drel::lv2
