#pragma once
// The Shuffler's slots: the recorded input cut into slices of tempo-synced lengths that are
// played back shuffled, repeated or reversed.

#include "params/DeviceDescription.h"

namespace fz {

enum class ShufflerSlot : int32_t { Timing, MinTime, MaxTime, Range, Shuffle, Repeat, Reverse, Count };

inline constexpr SlotInfo kShufflerSlots[] = {
    choiceSlot(ShufflerSlot::Timing, "Timing", 0.333f, kTimingChoices),
    tempoSlot(ShufflerSlot::MinTime, "Min Time", 0.333f, 1.0),  // 1/2 to 1/128 bar
    tempoSlot(ShufflerSlot::MaxTime, "Max Time", 0.0f, 1.0),
    valueSlot(ShufflerSlot::Range, "Range", 1.0f, SlotText::Percent),
    valueSlot(ShufflerSlot::Shuffle, "Shuffle", 0.143f, SlotText::Percent),
    valueSlot(ShufflerSlot::Repeat, "Repeat", 0.0f, SlotText::Percent),
    valueSlot(ShufflerSlot::Reverse, "Reverse", 0.0f, SlotText::Percent),
};
static_assert(rowsFollowSlots<ShufflerSlot>(kShufflerSlots));

inline constexpr DeviceDescription kShufflerDevice = {.type = DeviceType::Shuffler,
                                                      .name = "Shuffler",
                                                      .tag = "SHUF",
                                                      .slots = kShufflerSlots,
                                                      .tempo = {.timingSlot = slotNumber(ShufflerSlot::Timing)},
                                                      .historySeconds = 11.5};

}  // namespace fz
