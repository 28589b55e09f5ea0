#pragma once
// What a format's host is asked during a block (audio thread), under the block's floating-point
// mode: its transport, and taking the MIDI the block produced.

#include "plugin/MidiEvent.h"
#include "plugin/TimeInfo.h"

namespace drel {

class BlockHost {
 public:
  // Fills what the host says about its transport; the rest keeps its defaults.
  virtual void readTime(TimeInfo& time) noexcept = 0;
  // Passes the block's outgoing MIDI on; false when the host takes none.
  virtual bool sendMidi(const MidiQueue& events) noexcept = 0;

 protected:
  ~BlockHost() = default;
};

}  // namespace drel
