#include "plugin/FloatingPointMode.h"

namespace drel {

ScopedFlushToZero::ScopedFlushToZero() : saved(readFloatingPointControl()) {
  writeFloatingPointControl(saved | kFlushToZeroBits);
}

ScopedFlushToZero::~ScopedFlushToZero() { writeFloatingPointControl(saved); }

}  // namespace drel
