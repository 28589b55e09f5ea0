#pragma once
// The Retrigger's slots: the start of the step repeats, its repeats gliding from one length to
// another over the Transition.

#include "params/DeviceDescription.h"

namespace fz {

enum class RetriggerSlot : int32_t { Timing, StartSpeed, EndSpeed, Transition, Decay, Count };

inline constexpr SlotInfo kRetriggerSlots[] = {
    choiceSlot(RetriggerSlot::Timing, "Timing", 0.333f, kTimingChoices),
    tempoSlot(RetriggerSlot::StartSpeed, "Start Speed", 0.667f, 2.0),  // 1/4 to 1/256 bar
    tempoSlot(RetriggerSlot::EndSpeed, "End Speed", 0.333f, 2.0),
    tempoSlot(RetriggerSlot::Transition, "Transition", 0.5f, 0.0),  // 1 to 1/64 bar
    valueSlot(RetriggerSlot::Decay, "Decay", 0.0f, SlotText::Percent),
};
static_assert(rowsFollowSlots<RetriggerSlot>(kRetriggerSlots));

inline constexpr DeviceDescription kRetriggerDevice = {.type = DeviceType::Retrigger,
                                                       .name = "Retrigger",
                                                       .tag = "RTRG",
                                                       .slots = kRetriggerSlots,
                                                       .tempo = {.timingSlot = slotNumber(RetriggerSlot::Timing)}};

}  // namespace fz
