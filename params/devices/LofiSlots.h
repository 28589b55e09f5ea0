#pragma once
// The Lofi's slots: sample-and-hold at a rate bent by the input's envelope, and quantisation to a
// bit depth.

#include "params/DeviceDescription.h"

namespace fz {

enum class LofiSlot : int32_t { Rate, Bits, LofiMode, FmDepth, FmAttack, FmRelease, Count };

inline constexpr const char* kLofiModeChoices[] = {"Signed", "Unsigned"};

inline constexpr SlotInfo kLofiSlots[] = {
    valueSlot(LofiSlot::Rate, "Rate", 0.852f, SlotText::LofiRate),
    valueSlot(LofiSlot::Bits, "Bits", 0.583f, SlotText::LofiBits),
    choiceSlot(LofiSlot::LofiMode, "Lofi Mode", 0.0f, kLofiModeChoices),
    valueSlot(LofiSlot::FmDepth, "FM Depth", 0.5f, SlotText::SignedPercent),
    valueSlot(LofiSlot::FmAttack, "FM Attack", 0.008f, SlotText::ShortTime),
    valueSlot(LofiSlot::FmRelease, "FM Release", 0.098f, SlotText::ShortTime),
};
static_assert(rowsFollowSlots<LofiSlot>(kLofiSlots));

// The unused seventh slot shows a short time, as the envelope slots before it do.
inline constexpr DeviceDescription kLofiDevice = {.type = DeviceType::Lofi,
                                                  .name = "Lofi",
                                                  .tag = "LOFI",
                                                  .slots = kLofiSlots,
                                                  .unusedSlot = {.text = SlotText::ShortTime}};

}  // namespace fz
