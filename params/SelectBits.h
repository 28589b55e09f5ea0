#pragma once
// A choice between two floats made bit by bit. The compiler turns `c ? a : b` on floats into a
// branch, which costs dearly where the condition changes often (an envelope that rises and
// falls), and blocks vectorization where arithmetic follows; a mask of the bits avoids both and
// gives exactly a or b.

#include <bit>
#include <cstdint>

inline float selectBits(bool condition, float ifTrue, float ifFalse) {
  const uint32_t mask = condition ? ~0u : 0u;
  return std::bit_cast<float>((std::bit_cast<uint32_t>(ifTrue) & mask) | (std::bit_cast<uint32_t>(ifFalse) & ~mask));
}

inline double selectBits(bool condition, double ifTrue, double ifFalse) {
  const uint64_t mask = condition ? ~uint64_t{0} : uint64_t{0};
  return std::bit_cast<double>((std::bit_cast<uint64_t>(ifTrue) & mask) | (std::bit_cast<uint64_t>(ifFalse) & ~mask));
}
