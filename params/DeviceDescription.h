#pragma once
// How a device kind's parameter slots are described: each device has an enum of its slots (which
// the device reads by) and a row per slot with its name, default, choices, the rule of its value
// text and, for a tempo-synced time, its range; beside them the device's Timing slot and the
// slope of its times. The parameter table, the value texts, the step times, the bank reader and
// the randomizers all read these rows.

#include <cstddef>
#include <cstdint>
#include <span>

#include "params/DeviceType.h"

namespace fz {

// The Timing choices shared by every tempo-synced device.
enum TimingMode : int32_t { TimingFree = 0, TimingEven = 1, TimingTriplet = 2, TimingDotted = 3 };
inline constexpr const char* kTimingChoices[] = {"Free", "Even", "Triplet", "Dotted"};

// What the value text of a slot shows (params/ValueDisplay.cpp writes each once).
enum class SlotText : int32_t {
  ChoiceName,          // the generic text: the name of the choice
  Percent,             // 0.333 -> "33%"
  SignedPercent,       // 0 -> "-100%", 0.5 -> "+0%"
  ShortTime,           // an envelope time, 0.1 ms to 1 s
  TempoTime,           // a tempo-synced length in the device's Timing
  ModulatorFrequency,  // 0.1 Hz to 10 kHz
  SpreadDegrees,       // -180 to +180 deg
  StretcherSpeed,      // 5% to 100%
  GrainLength,         // 4 to 512 ms
  LofiRate,            // 100 Hz to 22.0 kHz, the rate at 44.1 kHz
  LofiBits,            // 1 to 13 bit
  DriveDecibels,       // 0 to 48 dB
  GateSteps,           // 2 to 16 steps
};

// One slot of a device.
struct SlotInfo {
  int32_t slot = 0;  // its number 0..6, the index of its row
  const char* name = "";
  float defaultValue = 0.0f;  // normalized
  SlotText text = SlotText::Percent;
  std::span<const char* const> choices{};  // empty for a continuous slot
  double tempoOffset = 0.0;                // TempoTime: a value v is 2^(-tempoOffset - slope * v) bars
};

// The slot number (0..6) of a slot name.
template <typename Slot>
constexpr int32_t slotNumber(Slot slot) {
  return static_cast<int32_t>(slot);
}

template <typename Slot>
constexpr SlotInfo valueSlot(Slot slot, const char* name, float defaultValue, SlotText text) {
  return {slotNumber(slot), name, defaultValue, text};
}
template <typename Slot>
constexpr SlotInfo choiceSlot(Slot slot, const char* name, float defaultValue, std::span<const char* const> choices) {
  return {slotNumber(slot), name, defaultValue, SlotText::ChoiceName, choices};
}
template <typename Slot>
constexpr SlotInfo tempoSlot(Slot slot, const char* name, float defaultValue, double tempoOffset) {
  return {slotNumber(slot), name, defaultValue, SlotText::TempoTime, {}, tempoOffset};
}

// True when row i describes slot i and every slot of the enum (up to its last, Slot::Count) has
// its row.
template <typename Slot, size_t count>
constexpr bool rowsFollowSlots(const SlotInfo (&rows)[count]) {
  if (count != static_cast<size_t>(Slot::Count)) return false;
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].slot != static_cast<int32_t>(i)) return false;
  }
  return true;
}

// How a device's tempo-synced times are read.
struct TempoRule {
  int32_t timingSlot = -1;  // the slot of its Timing choice; without one its times count as Even
  double slope = 6.0;       // of the exponent over the slot's value
};

struct DeviceDescription {
  DeviceType type;
  const char* name;  // the display name
  const char* tag;   // in parameter ids and names
  std::span<const SlotInfo> slots{};
  SlotInfo unusedSlot{};  // stands for every slot after the last row: unnamed, continuous, default 0
  TempoRule tempo{};
  double historySeconds = 6.0;  // of past input kept for a device that replays it
};

}  // namespace fz
