#pragma once
// The Gater's slots: the levels of the gate steps (parameters of their own), played at a
// tempo-synced step time with a glide between them.

#include "params/DeviceDescription.h"

namespace fz {

enum class GaterSlot : int32_t { Smoothing, StepTime, Timing, Steps, Count };

inline constexpr SlotInfo kGaterSlots[] = {
    valueSlot(GaterSlot::Smoothing, "Smoothing", 0.05f, SlotText::Percent),
    tempoSlot(GaterSlot::StepTime, "Step Time", 0.5f, 0.0),  // 1 to 1/1024 bar
    choiceSlot(GaterSlot::Timing, "Timing", 0.333f, kTimingChoices),
    valueSlot(GaterSlot::Steps, "Steps", 0.429f, SlotText::GateSteps),
};
static_assert(rowsFollowSlots<GaterSlot>(kGaterSlots));

inline constexpr DeviceDescription kGaterDevice = {
    .type = DeviceType::Gater,
    .name = "Gater",
    .tag = "GATE",
    .slots = kGaterSlots,
    .tempo = {.timingSlot = slotNumber(GaterSlot::Timing), .slope = 10.0}};

}  // namespace fz
