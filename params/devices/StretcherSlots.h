#pragma once
// The Stretcher's slots: grains of the recorded input played at a slower source speed, their
// length bent by the input's envelope.

#include "params/DeviceDescription.h"

namespace fz {

enum class StretcherSlot : int32_t { Speed, Grain, Smoothing, GmDepth, GmAttack, GmRelease, Jitter, Count };

inline constexpr SlotInfo kStretcherSlots[] = {
    valueSlot(StretcherSlot::Speed, "Speed", 0.25f, SlotText::StretcherSpeed),
    valueSlot(StretcherSlot::Grain, "Grain", 0.242f, SlotText::GrainLength),
    valueSlot(StretcherSlot::Smoothing, "Smoothing", 0.5f, SlotText::Percent),
    valueSlot(StretcherSlot::GmDepth, "GM Depth", 0.5f, SlotText::SignedPercent),
    valueSlot(StretcherSlot::GmAttack, "GM Attack", 0.008f, SlotText::ShortTime),
    valueSlot(StretcherSlot::GmRelease, "GM Release", 0.098f, SlotText::ShortTime),
    valueSlot(StretcherSlot::Jitter, "Jitter", 0.0f, SlotText::Percent),
};
static_assert(rowsFollowSlots<StretcherSlot>(kStretcherSlots));

inline constexpr DeviceDescription kStretcherDevice = {
    .type = DeviceType::Stretcher, .name = "Stretcher", .tag = "STRCH", .slots = kStretcherSlots};

}  // namespace fz
