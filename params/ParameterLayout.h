#pragma once
// The index layout of the 911 parameters: the global parameters, then groups over the device
// kinds of the catalog, each group's first index derived from the groups before it.

#include <cstdint>

#include "params/DeviceCatalog.h"

namespace fz {

constexpr int32_t kDeviceBlockSize = 14;
constexpr int32_t kGateStepCount = 16;
constexpr int32_t kPatternLength = 64;

// Global parameters.
namespace param {
constexpr int32_t volume = 0;
constexpr int32_t mix = 1;
constexpr int32_t pan = 2;
constexpr int32_t softClip = 3;
constexpr int32_t trigger = 4;
constexpr int32_t beats = 5;
constexpr int32_t divisions = 6;
constexpr int32_t loop = 7;
constexpr int32_t seed = 8;
constexpr int32_t bank = 9;
constexpr int32_t program = 10;
constexpr int32_t randScene = 11;
constexpr int32_t randPattern = 12;
constexpr int32_t mutate = 13;
constexpr int32_t clear = 14;
constexpr int32_t swing = 15;
constexpr int32_t loaded = 16;
constexpr int32_t step = 17;
constexpr int32_t active = 18;
}  // namespace param

// Offsets within a device block.
namespace block {
constexpr int32_t weight = 0;
constexpr int32_t mix = 1;
constexpr int32_t pan = 2;
constexpr int32_t volume = 3;
constexpr int32_t filter = 4;
constexpr int32_t cutoff = 5;
constexpr int32_t q = 6;
constexpr int32_t firstSlot = 7;  // device parameter k lives at firstSlot + k
}  // namespace block

// Trigger modes of the sequencer (the "Trigger" choice).
enum TriggerMode : int32_t { TriggerHost = 0, TriggerGate = 1, TriggerLatch = 2, TriggerFree = 3 };

// Step values of the pattern rows.
enum StepValue : int32_t { StepOff = 0, StepStart = 1, StepHold = 2 };

// The first index of each group, in the order the table is built.
constexpr int32_t kOrderSlotFirst = param::active + 1;
constexpr int32_t kDeviceBlockFirst = kOrderSlotFirst + kEffectDeviceCount;
constexpr int32_t kGateStepFirst = kDeviceBlockFirst + kEffectDeviceCount * kDeviceBlockSize;
constexpr int32_t kMuteFirst = kGateStepFirst + kGateStepCount;
constexpr int32_t kDiceFirst = kMuteFirst + kDeviceTypeCount;
constexpr int32_t kStepFirst = kDiceFirst + kDeviceTypeCount;
constexpr int32_t kParameterCount = kStepFirst + kDeviceTypeCount * kPatternLength;

// Device kind d = 1..10, c = 0..13 within its block, k = 0..6 its slot, n = 1..10 the order
// slot, t = 0..10 any device kind, s = 0..63 a step.
constexpr int32_t deviceBlockIndex(int32_t device, int32_t c) {
  return kDeviceBlockFirst + (device - 1) * kDeviceBlockSize + c;
}
constexpr int32_t deviceParameterIndex(int32_t device, int32_t k) {
  return deviceBlockIndex(device, block::firstSlot + k);
}
constexpr int32_t orderSlotIndex(int32_t n) { return kOrderSlotFirst - 1 + n; }
constexpr int32_t gateStepIndex(int32_t k) { return kGateStepFirst + k; }
constexpr int32_t muteIndex(int32_t t) { return kMuteFirst + t; }
constexpr int32_t diceIndex(int32_t t) { return kDiceFirst + t; }
constexpr int32_t stepIndex(int32_t t, int32_t s) { return kStepFirst + t * kPatternLength + s; }

// The indices hosts, programs and bank files know the parameters by. A device kind added to the
// catalog moves them: these checks then name each number that changed.
static_assert(block::firstSlot + kDeviceSlotCount == kDeviceBlockSize);
static_assert(orderSlotIndex(0) == 18);
static_assert(deviceBlockIndex(DeviceType::Modulator, 0) == 29);
static_assert(deviceParameterIndex(DeviceType::Modulator, 0) == 36);
static_assert(gateStepIndex(0) == 169);
static_assert(muteIndex(0) == 185);
static_assert(diceIndex(0) == 196);
static_assert(stepIndex(0, 0) == 207);
static_assert(kParameterCount == 911);

}  // namespace fz
