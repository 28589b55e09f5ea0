#include "library/SelectBank.h"

namespace fz {

const Bank* selectBank(const PresetLibrary& library, float v) {
  const int32_t position = bankPosition(static_cast<int32_t>(library.banks.size()), v);
  return position < 0 ? nullptr : &library.banks[static_cast<size_t>(position)];
}

}  // namespace fz
