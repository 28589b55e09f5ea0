#pragma once
// The per-device parameter tables: slot names, defaults and choice lists.

#include <cstdint>
#include <string>
#include <vector>

// Name of device parameter k (0..6) of DeviceType d (0..10); empty for an unused slot.
const char* deviceParameterName(int32_t d, int32_t k);
// Number of choices of the slot, 0 for a continuous slot.
int32_t deviceChoiceCount(int32_t d, int32_t k);
// The choice names of a choice slot (empty for continuous slots).
const std::vector<std::string>& deviceChoices(int32_t d, int32_t k);
// The slot's normalized default.
float deviceDefault(int32_t d, int32_t k);

// The Timing choices shared by every tempo-synced device.
enum TimingMode : int32_t { TimingFree = 0, TimingEven = 1, TimingTriplet = 2, TimingDotted = 3 };

// Builds all 911 parameters in index order.
class ParameterTable;
void buildParameterTable(ParameterTable& table);
