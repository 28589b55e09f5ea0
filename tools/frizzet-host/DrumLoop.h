#pragma once
// The built-in test signal: a drum-like stereo loop at a tempo.

#include "tools/frizzet-host/AudioFile.h"

namespace tool {

// A kick with a falling pitch on every beat, a snare-like noise burst on beats two and four and
// short high noise ticks on the off-beats, the ticks slightly to the right.
Audio makeDrumLoop(double seconds, double tempo, double sampleRate);

}  // namespace tool
