#pragma once
// The host's transport at the first frame of a block, in the same terms whatever the format:
// positions in quarter notes, the tempo in quarter notes per minute. A format boundary fills it
// from what its host says; the fields the host left out keep these defaults.

#include <cstdint>

namespace drel {

struct TimeInfo {
  bool known = false;  // the host said anything about its transport
  bool playing = false;
  bool recording = false;
  bool tempoKnown = false;
  double tempo = 120.0;
  bool beatPositionKnown = false;
  double beatPosition = 0.0;  // since the start of the host's timeline
  double barStart = 0.0;      // where the bar that holds beatPosition starts
  bool looping = false;
  double loopStart = 0.0;
  double loopEnd = 0.0;
  double framePosition = 0.0;  // frames since the start of the host's timeline
  int32_t timeSignatureNumerator = 4;
  int32_t timeSignatureDenominator = 4;
};

}  // namespace drel
