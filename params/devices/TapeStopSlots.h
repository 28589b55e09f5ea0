#pragma once
// The Tape Stop's slots: the recorded input slows to a halt and speeds up again over tempo-synced
// times.

#include "params/DeviceDescription.h"

namespace fz {

enum class TapeStopSlot : int32_t { SlowDown, SpeedUp, Timing, PlayMode, Count };

inline constexpr const char* kPlayModeChoices[] = {"Stop/Start", "Stop", "Start/Stop", "Start"};

inline constexpr SlotInfo kTapeStopSlots[] = {
    tempoSlot(TapeStopSlot::SlowDown, "Slow Down", 0.5f, 0.0),  // 1 to 1/64 bar
    tempoSlot(TapeStopSlot::SpeedUp, "Speed Up", 0.0f, 0.0),
    choiceSlot(TapeStopSlot::Timing, "Timing", 0.333f, kTimingChoices),
    choiceSlot(TapeStopSlot::PlayMode, "Play Mode", 0.0f, kPlayModeChoices),
};
static_assert(rowsFollowSlots<TapeStopSlot>(kTapeStopSlots));

inline constexpr DeviceDescription kTapeStopDevice = {.type = DeviceType::TapeStop,
                                                      .name = "Tape Stop",
                                                      .tag = "TAPE",
                                                      .slots = kTapeStopSlots,
                                                      .tempo = {.timingSlot = slotNumber(TapeStopSlot::Timing)}};

}  // namespace fz
