#pragma once
// Nothing may unwind into the host from any call: a call that fails with an exception (a text or
// a state that could not be allocated) answers kInternalError instead.

#include "vst3/Vst3.h"

namespace drel::vst3 {

template <typename Call>
vst3::tresult guarded(Call&& call) noexcept {
  try {
    return call();
  } catch (...) {
    return vst3::kInternalError;
  }
}

}  // namespace drel::vst3
