#pragma once
// The one rule that turns the Bank parameter's value into a bank of the sorted list.

#include "library/PresetLibrary.h"

namespace fz {

// The bank at nearest(v * (count - 1)), limited to the list; null when there are no banks.
const Bank* selectBank(const PresetLibrary& library, float v);

}  // namespace fz
