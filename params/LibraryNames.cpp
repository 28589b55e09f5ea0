#include "params/LibraryNames.h"

#include <cmath>

namespace fz {

int32_t bankPosition(int32_t bankCount, float v) {
  if (bankCount <= 0) return -1;
  const long last = bankCount - 1;
  long position = std::lround(v * static_cast<float>(last));
  if (position < 0) {
    position = 0;
  } else if (position > last) {
    position = last;
  }
  return static_cast<int32_t>(position);
}

}  // namespace fz
