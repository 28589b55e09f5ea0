#pragma once
// What the engine keeps for each device of the chain beside the device itself: the recent signal
// at the device's place, when the device last started, its fade and its output stage. The device
// tests drive a device through a slot too, so they take the engine's very steps.

#include <bit>
#include <cstdint>

#include "engine/Fade.h"
#include "engine/devices/HistoryBuffer.h"
#include "engine/devices/Module.h"
#include "engine/devices/OutputStage.h"

namespace fz {

// Aligned to 256 bytes, so a slot's length is a power of two on 32 and 64-bit targets alike: the
// chain finds slot t with one shift, where any other length costs a multiplication the compiler
// repeats for every device in every sub-block.
struct alignas(256) DeviceSlot {
  fz::Module* device = nullptr;
  fz::HistoryBuffer history;  // unallocated (mask 0) for a device that needs none
  Fade fade;
  fz::OutputStage output;
  int64_t historyStart = 0;  // history position of the first sample after the last trigger
  int64_t elapsed = 0;       // samples since the last trigger
  bool send = false;         // the device's isSend(), asked once

  void hold(fz::Module& newDevice) {
    device = &newDevice;
    send = newDevice.isSend();
  }

  // The device starts anew at this sub-block, which has entered the history already: what it
  // plays is measured from the sub-block's first sample.
  void start(int32_t count, fz::DeviceContext& context) {
    historyStart = history.mask >= 1 ? history.writePos - count : 0;
    elapsed = 0;
    bind(context);
    device->trigger(context);
  }

  // One sub-block through the device, in place.
  void play(float* left, float* right, int32_t count, fz::DeviceContext& context) {
    bind(context);
    device->process(left, right, count, context);
    elapsed += count;
  }

 private:
  void bind(fz::DeviceContext& context) const {
    context.history = &history;
    context.historyStart = historyStart;
    context.elapsed = elapsed;
  }
};
static_assert(std::has_single_bit(sizeof(DeviceSlot)), "a slot found by one shift (see above)");

}  // namespace fz
