#include "params/ParameterValues.h"

#include <cmath>

namespace fz {

void ParameterValues::setNormalized(int32_t index, float value) {
  if (!cells.contains(index) || !std::isfinite(value)) return;
  cells.setNormalized(index, value);
  report(index);
}

void ParameterValues::setPlain(int32_t index, float plainValue) {
  if (!cells.contains(index) || !std::isfinite(plainValue)) return;
  cells.setPlain(index, plainValue);
  report(index);
}

void ParameterValues::report(int32_t index) {
  if (changeHook) changeHook(index, cells.plain(index));
}

}  // namespace fz
