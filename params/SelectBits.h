#pragma once
// A choice between two floats made bit by bit. The compiler turns `c ? a : b` on floats into a
// branch, which costs dearly where the condition changes often (an envelope that rises and
// falls), and blocks vectorization where arithmetic follows; a mask of the bits avoids both and
// gives exactly a or b.

#include <bit>
#include <cstdint>

namespace fz {

inline float selectBits(bool condition, float ifTrue, float ifFalse) {
  const uint32_t mask = condition ? ~0u : 0u;
  return std::bit_cast<float>((std::bit_cast<uint32_t>(ifTrue) & mask) | (std::bit_cast<uint32_t>(ifFalse) & ~mask));
}

inline double selectBits(bool condition, double ifTrue, double ifFalse) {
  const uint64_t mask = condition ? ~uint64_t{0} : uint64_t{0};
  return std::bit_cast<double>((std::bit_cast<uint64_t>(ifTrue) & mask) | (std::bit_cast<uint64_t>(ifFalse) & ~mask));
}

// a > b ? ifTrue : ifFalse, exactly (false when either is NaN). On x86-64 the comparison and the
// choice stay in the vector registers the floats live in, where selectBits takes a detour through
// the integer unit and back: in a chain from one sample to the next (an envelope follower) that
// detour costs more than the arithmetic.
inline float selectGreater(float a, float b, float ifTrue, float ifFalse) {
#if defined(__SSE2__)
  // A scalar compare and the choice by its mask, written out: with intrinsics GCC broadcasts
  // every operand or moves it through the integer unit to clear the lanes that do not count.
  float mask = b;
  asm("cmpltss %1, %0" : "+x"(mask) : "x"(a));  // b < a: all ones, else (NaN too) zero
  float chosen = ifTrue;
  asm("andps %1, %0\n\tandnps %2, %1\n\torps %1, %0" : "+x"(chosen), "+x"(mask) : "x"(ifFalse));
  return chosen;
#elif defined(__aarch64__)
  // A compare and a conditional select, both in the floating-point registers (written out: GCC
  // turns the choice into a branch). "gt" does not hold for an unordered compare.
  float chosen;
  asm("fcmp %s1, %s2\n\tfcsel %s0, %s3, %s4, gt" : "=w"(chosen) : "w"(a), "w"(b), "w"(ifTrue), "w"(ifFalse) : "cc");
  return chosen;
#else
  return selectBits(a > b, ifTrue, ifFalse);
#endif
}

}  // namespace fz
