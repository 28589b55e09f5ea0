#pragma once
// The built-in test signal: a drum-like stereo loop at a tempo, made a block at a time.

#include <cstddef>
#include <cstdint>

namespace fz::tool {

// A kick with a falling pitch on every beat, a snare-like noise burst on beats two and four and
// short high noise ticks on the off-beats, the ticks slightly to the right.
class DrumLoop {
 public:
  DrumLoop(double tempo, double sampleRate);

  // The next frames of the loop, left and right.
  void generate(float* left, float* right, size_t frames);

 private:
  double sampleRate;
  double beatFrames;
  size_t position = 0;
  uint32_t noiseState = 0x9E3779B9u;
  float previousNoise = 0.0f;
};

}  // namespace fz::tool
