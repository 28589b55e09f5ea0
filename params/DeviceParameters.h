#pragma once
// The seven parameter slots of every effect device, defined once: each device kind has an enum
// of its slots, which the device reads by, and one table row per slot with its name, default
// and choices, from which the parameter table, the value texts, the bank reader and the
// randomizers take what they need.

#include <cstdint>
#include <string>
#include <vector>

enum class ModulatorSlot : int32_t { Freq, Depth, OscVolume, FmDepth, FmAttack, FmRelease, Spread };
enum class TapeStopSlot : int32_t { SlowDown, SpeedUp, Timing, PlayMode };
enum class RetriggerSlot : int32_t { Timing, StartSpeed, EndSpeed, Transition, Decay };
enum class ReverserSlot : int32_t { Time, Timing, PointA, PointB };
enum class StretcherSlot : int32_t { Speed, Grain, Smoothing, GmDepth, GmAttack, GmRelease, Jitter };
enum class LofiSlot : int32_t { Rate, Bits, LofiMode, FmDepth, FmAttack, FmRelease };
enum class DistortionSlot : int32_t { DistMode, Drive, Tone, Wet, Dry };
enum class GaterSlot : int32_t { Smoothing, StepTime, Timing, Steps };
enum class DelaySlot : int32_t { Time, Timing, Slew, Spread, Send, Feedback, Return };
enum class ShufflerSlot : int32_t { Timing, MinTime, MaxTime, Range, Shuffle, Repeat, Reverse };

// The slot number (0..6) of a slot name.
template <typename Slot>
constexpr int32_t slotNumber(Slot slot) {
  return static_cast<int32_t>(slot);
}

// Name of device parameter k (0..6) of DeviceType d (0..10); empty for an unused slot.
const char* deviceParameterName(int32_t d, int32_t k);
// Number of choices of the slot, 0 for a continuous slot.
int32_t deviceChoiceCount(int32_t d, int32_t k);
// The choice names of a choice slot (empty for continuous slots).
const std::vector<std::string>& deviceChoices(int32_t d, int32_t k);
// The slot's normalized default.
float deviceDefault(int32_t d, int32_t k);

// The Timing choices shared by every tempo-synced device.
enum TimingMode : int32_t { TimingFree = 0, TimingEven = 1, TimingTriplet = 2, TimingDotted = 3 };

// Builds all 911 parameters in index order.
class ParameterTable;
void buildParameterTable(ParameterTable& table);
