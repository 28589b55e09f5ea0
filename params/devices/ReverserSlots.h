#pragma once
// The Reverser's slots: playback bounces back and forth between two points of a tempo-synced
// window of the recorded input.

#include "params/DeviceDescription.h"

namespace fz {

enum class ReverserSlot : int32_t { Time, Timing, PointA, PointB, Count };

inline constexpr SlotInfo kReverserSlots[] = {
    tempoSlot(ReverserSlot::Time, "Time", 0.5f, 2.0),  // 1/4 to 1/256 bar
    choiceSlot(ReverserSlot::Timing, "Timing", 0.333f, kTimingChoices),
    valueSlot(ReverserSlot::PointA, "Point A", 0.0f, SlotText::Percent),
    valueSlot(ReverserSlot::PointB, "Point B", 1.0f, SlotText::Percent),
};
static_assert(rowsFollowSlots<ReverserSlot>(kReverserSlots));

inline constexpr DeviceDescription kReverserDevice = {.type = DeviceType::Reverser,
                                                      .name = "Reverser",
                                                      .tag = "REV",
                                                      .slots = kReverserSlots,
                                                      .tempo = {.timingSlot = slotNumber(ReverserSlot::Timing)},
                                                      .historySeconds = 11.5};

}  // namespace fz
