#pragma once
// The Delay's slots: a tempo-synced feedback delay used as a send, with a glide of its time and
// a stereo spread.

#include "params/DeviceDescription.h"

namespace fz {

enum class DelaySlot : int32_t { Time, Timing, Slew, Spread, Send, Feedback, Return, Count };

inline constexpr SlotInfo kDelaySlots[] = {
    tempoSlot(DelaySlot::Time, "Time", 0.333f, 1.0),  // 1/2 to 1/128 bar
    choiceSlot(DelaySlot::Timing, "Timing", 0.333f, kTimingChoices),
    valueSlot(DelaySlot::Slew, "Slew", 0.5f, SlotText::Percent),
    valueSlot(DelaySlot::Spread, "Spread", 0.5f, SlotText::SignedPercent),
    valueSlot(DelaySlot::Send, "Send", 0.5f, SlotText::Percent),
    valueSlot(DelaySlot::Feedback, "Feedback", 0.5f, SlotText::Percent),
    valueSlot(DelaySlot::Return, "Return", 1.0f, SlotText::Percent),
};
static_assert(rowsFollowSlots<DelaySlot>(kDelaySlots));

inline constexpr DeviceDescription kDelayDevice = {.type = DeviceType::Delay,
                                                   .name = "Delay",
                                                   .tag = "DLY",
                                                   .slots = kDelaySlots,
                                                   .tempo = {.timingSlot = slotNumber(DelaySlot::Timing)}};

}  // namespace fz
