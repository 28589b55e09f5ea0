#pragma once
// The note messages of a Standard MIDI File, read by a small reader of our own that checks every
// length against the bytes there are: a file cut short or lying about its lengths is refused
// with a message, never read past its end.

#include <string>
#include <vector>

#include "tools/frizzet-host/HostEvents.h"

namespace tool {

inline constexpr size_t kMostMidiFileBytes = size_t{16} << 20;

// The note-on and note-off messages of all tracks (any channel) at their beats, track by track
// in file order; throws BadInput when the file cannot be read, is malformed, is larger than
// kMostMidiFileBytes or counts time in SMPTE frames.
std::vector<TimedMidi> readMidiFile(const std::string& path);

}  // namespace tool
