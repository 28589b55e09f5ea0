#pragma once
// The index layout of the 911 parameters and the device kinds they are grouped by.

#include <cstdint>

// The eleven device kinds. Their names live in the enum's own scope (DeviceType::Delay), so they
// never stand for a number where the same word names a device class (fz::Delay); as whole
// numbers they index the rows and blocks of the parameter layout.
namespace device_kind {
enum DeviceType : int32_t {
  Randomizer = 0,
  Modulator = 1,
  TapeStop = 2,
  Retrigger = 3,
  Reverser = 4,
  Stretcher = 5,
  Lofi = 6,
  Distortion = 7,
  Gater = 8,
  Delay = 9,
  Shuffler = 10,
};
}  // namespace device_kind
using device_kind::DeviceType;

constexpr int32_t kDeviceTypeCount = 11;  // including the Randomizer
constexpr int32_t kEffectDeviceCount = 10;
constexpr int32_t kDeviceBlockSize = 14;
constexpr int32_t kDeviceSlotCount = 7;
constexpr int32_t kGateStepCount = 16;
constexpr int32_t kPatternLength = 64;
constexpr int32_t kParameterCount = 911;

constexpr const char* kDeviceNames[kDeviceTypeCount] = {"Randomizer", "Modulator", "Tape Stop", "Retrigger",
                                                        "Reverser",   "Stretcher", "Lofi",      "Distortion",
                                                        "Gater",      "Delay",     "Shuffler"};
constexpr const char* kDeviceTags[kDeviceTypeCount] = {"RND",  "MOD",  "TAPE", "RTRG", "REV", "STRCH",
                                                       "LOFI", "DIST", "GATE", "DLY",  "SHUF"};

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

constexpr int32_t deviceBlockIndex(int32_t device, int32_t c) { return 29 + (device - 1) * kDeviceBlockSize + c; }
constexpr int32_t deviceParameterIndex(int32_t device, int32_t k) { return 36 + (device - 1) * kDeviceBlockSize + k; }
constexpr int32_t orderSlotIndex(int32_t n) { return 18 + n; }
constexpr int32_t gateStepIndex(int32_t k) { return 169 + k; }
constexpr int32_t muteIndex(int32_t t) { return 185 + t; }
constexpr int32_t diceIndex(int32_t t) { return 196 + t; }
constexpr int32_t stepIndex(int32_t t, int32_t s) { return 207 + t * kPatternLength + s; }

static_assert(stepIndex(kDeviceTypeCount - 1, kPatternLength - 1) + 1 == kParameterCount);
