#pragma once
// What the render's host does over time, read from the command line (MIDI files: MidiFile.h): the
// time signature, MIDI notes and parameter changes at given beats. Beats are quarter notes of the
// host's position, counted from 0 like --start-beat.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vsthost/VstHost.h"

namespace fz::tool {

struct TimeSignature {
  int32_t numerator = 4;
  int32_t denominator = 4;
};

// A MIDI message at a beat; its delta frames are set when it is sent in a block.
struct TimedMidi {
  double beat = 0.0;
  vsthost::MidiMessage message;
};

inline constexpr uint8_t kNoteOn = 0x90;
inline constexpr uint8_t kNoteOff = 0x80;

// A note-on with a velocity above 0 (a note-on with velocity 0 is a note-off).
inline bool isNoteOn(const vsthost::MidiMessage& m) { return (m.status & 0xF0) == kNoteOn && m.data2 > 0; }
inline bool isNoteOff(const vsthost::MidiMessage& m) {
  return (m.status & 0xF0) == kNoteOff || ((m.status & 0xF0) == kNoteOn && m.data2 == 0);
}

// "ID=VALUE": a parameter and the text of its value.
struct Assignment {
  std::string parameter;
  std::string value;
};

// "ID=VALUE@BEAT", or a ramp "ID=VALUE@BEAT..VALUE@BEAT" from the first value at the first beat
// to the second at the second.
struct TimedAssignment {
  Assignment assignment;
  double beat = 0.0;
  bool ramp = false;
  std::string endValue;
  double endBeat = 0.0;
};

// "N/D" with N from 1 to 64 and D a power of two from 1 to 64; throws BadInput.
TimeSignature parseTimeSignature(const std::string& text);
// "BEAT:on|off[:KEY]" (KEY 0..127, by default 60) as a note-on (velocity 100) or note-off on
// channel 1; throws BadInput.
TimedMidi parseNote(const std::string& text);
// "ID=VALUE"; throws BadInput, naming the option, when there is no "=" or nothing before it.
Assignment parseAssignment(const std::string& text, const char* option);
// "ID=VALUE@BEAT" (split at the last "@"), or "ID=VALUE@BEAT..VALUE@BEAT" (split at the first
// ".." after an "@") whose second beat is later than its first; throws BadInput.
TimedAssignment parseTimedAssignment(const std::string& text);

}  // namespace fz::tool
