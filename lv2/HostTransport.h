#pragma once
// The host's transport as its time:Position objects describe it. Hosts send a position when
// something changes (or at every block); between them the position moves on with the frames
// processed, at the last tempo and speed known. Each field a position carries replaces the one
// known; the others stay, as they do for a field outside what a transport can mean. A position
// with frames but no beat (a JACK transport without a timebase master) places the beat at the
// frame, counted from frame 0 at the tempo known, so that the beats follow the host's frames.
// The tempo known is the last one a position gave, else the tempo port's, else 120 BPM.

#include <lv2/atom/atom.h>

#include <cstdint>

#include "lv2/Urids.h"
#include "plugin/ProcessContext.h"

namespace drel::lv2 {

class HostTransport {
 public:
  void read(const LV2_Atom_Object& position, const Urids& urids, double sampleRate);
  // The transport at the current position, for a block starting there.
  void describe(drel::ProcessContext& context) const;
  // Moves the position on by frames processed at sampleRate.
  void advance(int32_t frames, double sampleRate);
  // The tempo port's value before a block; one outside what a host can mean (an unconnected
  // port is NaN) gives no tempo.
  void setPortTempo(float beatsPerMinute);

 private:
  double tempo() const { return tempoKnown || !portTempoKnown ? beatsPerMinute : portBeatsPerMinute; }

  bool positionKnown = false;  // a beat position was read
  bool tempoKnown = false;     // from a position
  bool portTempoKnown = false;
  double portBeatsPerMinute = 120.0;
  double speed = 0.0;  // 1 while rolling, 0 while stopped
  double beatsPerMinute = 120.0;
  double beatsPerBar = 4.0;
  double beatUnit = 4.0;  // the note value of a beat: 4 a quarter, 8 an eighth
  double beat = 0.0;      // beats (of beatUnit) since the start
  double frame = 0.0;     // a whole number: below 2^53, every frame is exact
};

}  // namespace drel::lv2
