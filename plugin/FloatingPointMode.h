#pragma once
// Flush-to-zero for the duration of an audio block: denormal results become 0, so filters and
// feedback paths that decay towards silence never fall onto the slow denormal path.

#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace drel {

#if defined(__aarch64__)
constexpr uint64_t kFlushToZeroBits = uint64_t{1} << 24;  // FPCR.FZ
using FloatingPointControl = uint64_t;
#elif defined(__arm__)
constexpr uint32_t kFlushToZeroBits = uint32_t{1} << 24;  // FPSCR.FZ
using FloatingPointControl = uint32_t;
#elif defined(__x86_64__)
constexpr uint32_t kFlushToZeroBits = 0x8000u | 0x0040u;  // MXCSR FTZ and DAZ
using FloatingPointControl = uint32_t;
#else
constexpr uint32_t kFlushToZeroBits = 0;
using FloatingPointControl = uint32_t;
#endif

// The calling thread's floating-point control word.
inline FloatingPointControl readFloatingPointControl() {
#if defined(__aarch64__)
  uint64_t value;
  asm volatile("mrs %0, fpcr" : "=r"(value));
  return value;
#elif defined(__arm__)
  uint32_t value;
  asm volatile("vmrs %0, fpscr" : "=r"(value));
  return value;
#elif defined(__x86_64__)
  return _mm_getcsr();
#else
  return 0;
#endif
}

inline void writeFloatingPointControl(FloatingPointControl value) {
#if defined(__aarch64__)
  asm volatile("msr fpcr, %0" : : "r"(value));
#elif defined(__arm__)
  asm volatile("vmsr fpscr, %0" : : "r"(value));
#elif defined(__x86_64__)
  _mm_setcsr(value);
#else
  (void)value;
#endif
}

// True when every flush-to-zero bit of this processor is set for the calling thread.
inline bool flushToZeroEnabled() {
  return kFlushToZeroBits != 0 && (readFloatingPointControl() & kFlushToZeroBits) == kFlushToZeroBits;
}

// Saves the control state, switches flush-to-zero on and restores the saved state on every way out.
class ScopedFlushToZero {
 public:
  ScopedFlushToZero();
  ~ScopedFlushToZero();
  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

 private:
  FloatingPointControl saved;
};

}  // namespace drel
