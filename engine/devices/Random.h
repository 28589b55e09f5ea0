#pragma once
// The xorshift32 generator (shifts 13, 17, 5) used for every random decision.

#include <cmath>
#include <cstdint>

namespace fz {

inline uint32_t nextRandom(uint32_t& state) {
  uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return x;
}

// One step, then a value in [0, 1) from the top 24 bits.
inline float unitRandom(uint32_t& state) { return static_cast<float>(nextRandom(state) >> 8) * (1.0f / 16777216.0f); }

// The generator state for a plain Seed value.
inline uint32_t seedRandom(float seed) {
  const uint32_t s = static_cast<uint32_t>(static_cast<int32_t>(std::round(seed)));
  uint32_t v = s * 0x9E3779B1u + 0x3C6EF36Au;
  if (v == 0u || v == 1u) v = 1u;
  nextRandom(v);
  nextRandom(v);
  return v;
}

}  // namespace fz
