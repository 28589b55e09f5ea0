#pragma once
// The input of the rendered scenes: a tone and noise, the same for every scene. start counts the
// frames already made; noise carries the noise generator from block to block.

#include <cmath>
#include <cstdint>

namespace fz::testing {

inline void makeSceneInput(int64_t start, int32_t frames, uint32_t& noise, float* left, float* right) {
  for (int32_t i = 0; i < frames; ++i) {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const float white = float(noise >> 8) / 16777216.0f - 0.5f;
    const float tone = 0.4f * float(std::sin(0.031 * double(start + i)));
    left[i] = tone + 0.3f * white;
    right[i] = 0.8f * tone - 0.2f * white;
  }
}

}  // namespace fz::testing
