#include "library/SelectBank.h"

#include <cmath>

const Bank* selectBank(const PresetLibrary& library, float v) {
  if (library.banks.empty()) {
    return nullptr;
  }
  const auto last = static_cast<long>(library.banks.size()) - 1;
  long position = std::lround(v * static_cast<float>(last));
  if (position < 0) {
    position = 0;
  } else if (position > last) {
    position = last;
  }
  return &library.banks[static_cast<size_t>(position)];
}
