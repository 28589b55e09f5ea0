#pragma once
// The seven parameter slots of every effect device, as the device catalog describes them: the
// parameter table, the value texts, the bank reader and the randomizers ask here by device kind
// and slot number.

#include <cstdint>
#include <span>

#include "params/DeviceCatalog.h"

namespace fz {

// The description of slot k (0..6) of DeviceType d (0..10); an empty, continuous slot with default
// 0 for a slot the device does not use (and for numbers outside those ranges).
const SlotInfo& deviceSlot(int32_t d, int32_t k);

// Name of device parameter k of device kind d; empty for an unused slot.
const char* deviceParameterName(int32_t d, int32_t k);
// Number of choices of the slot, 0 for a continuous slot.
int32_t deviceChoiceCount(int32_t d, int32_t k);
// The choice names of a choice slot (empty for continuous slots).
std::span<const char* const> deviceChoices(int32_t d, int32_t k);
// The slot's normalized default.
float deviceDefault(int32_t d, int32_t k);

// Builds all 911 parameters in index order.
class ParameterTable;
void buildParameterTable(ParameterTable& table);

}  // namespace fz
