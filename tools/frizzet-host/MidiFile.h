#pragma once
// The note messages of a Standard MIDI File, read by a small reader of our own that checks every
// length against the bytes there are: a file cut short or lying about its lengths is refused
// with a message, never read past its end.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/frizzet-host/HostEvents.h"

namespace fz::tool {

inline constexpr size_t kMostMidiFileBytes = size_t{16} << 20;

// The note-on and note-off messages of all tracks (any channel) at their beats, track by track
// in file order; throws BadInput, naming path, when the bytes are malformed or count time in SMPTE
// frames.
std::vector<TimedMidi> parseMidiFile(const std::vector<uint8_t>& bytes, const std::string& path);

// parseMidiFile of the file's bytes; also throws BadInput when it cannot be read or is larger than
// kMostMidiFileBytes.
std::vector<TimedMidi> readMidiFile(const std::string& path);

}  // namespace fz::tool
