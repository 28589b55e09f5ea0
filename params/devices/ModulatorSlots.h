#pragma once
// The Modulator's slots: a sine oscillator ring-modulates the input, its rate bent by the input's
// envelope.

#include "params/DeviceDescription.h"

namespace fz {

enum class ModulatorSlot : int32_t { Freq, Depth, OscVolume, FmDepth, FmAttack, FmRelease, Spread, Count };

inline constexpr SlotInfo kModulatorSlots[] = {
    valueSlot(ModulatorSlot::Freq, "Freq", 0.088f, SlotText::ModulatorFrequency),
    valueSlot(ModulatorSlot::Depth, "Depth", 1.0f, SlotText::Percent),
    valueSlot(ModulatorSlot::OscVolume, "Osc Vol", 0.0f, SlotText::Percent),
    valueSlot(ModulatorSlot::FmDepth, "FM Depth", 0.5f, SlotText::SignedPercent),
    valueSlot(ModulatorSlot::FmAttack, "FM Attack", 0.008f, SlotText::ShortTime),
    valueSlot(ModulatorSlot::FmRelease, "FM Release", 0.098f, SlotText::ShortTime),
    valueSlot(ModulatorSlot::Spread, "Spread", 0.5f, SlotText::SpreadDegrees),
};
static_assert(rowsFollowSlots<ModulatorSlot>(kModulatorSlots));

inline constexpr DeviceDescription kModulatorDevice = {
    .type = DeviceType::Modulator, .name = "Modulator", .tag = "MOD", .slots = kModulatorSlots};

}  // namespace fz
