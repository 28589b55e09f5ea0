#pragma once
// The Distortion's slots: four waveshaping curves after a drive, a tilt tone control and a
// wet/dry mix of their own.

#include "params/DeviceDescription.h"

namespace fz {

enum class DistortionSlot : int32_t { DistMode, Drive, Tone, Wet, Dry, Count };

inline constexpr const char* kDistModeChoices[] = {"Razor", "Shape", "Fold", "Shift"};

inline constexpr SlotInfo kDistortionSlots[] = {
    choiceSlot(DistortionSlot::DistMode, "Dist Mode", 0.0f, kDistModeChoices),
    valueSlot(DistortionSlot::Drive, "Drive", 0.2f, SlotText::DriveDecibels),
    valueSlot(DistortionSlot::Tone, "Tone", 0.5f, SlotText::SignedPercent),
    valueSlot(DistortionSlot::Wet, "Wet", 0.75f, SlotText::Percent),
    valueSlot(DistortionSlot::Dry, "Dry", 0.0f, SlotText::Percent),
};
static_assert(rowsFollowSlots<DistortionSlot>(kDistortionSlots));

inline constexpr DeviceDescription kDistortionDevice = {
    .type = DeviceType::Distortion, .name = "Distortion", .tag = "DIST", .slots = kDistortionSlots};

}  // namespace fz
