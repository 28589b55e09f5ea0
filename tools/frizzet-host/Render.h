#pragma once
// The offline render: the input in blocks through the plug-in, with the host's transport, MIDI
// notes and parameter changes at their beats.

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/frizzet-host/AudioFile.h"
#include "tools/frizzet-host/HostEvents.h"

namespace tool {

struct HostSetup {
  double tempo = 120.0;
  TimeSignature signature;
  double startBeat = 0.0;
  bool playing = true;
  int32_t blockSize = 512;
};

// A parameter change at a beat, as the normalized value a host automates with.
struct ScheduledChange {
  double beat = 0.0;
  int32_t index = 0;
  float normalized = 0.0f;
};

struct RenderPlan {
  HostSetup host;
  std::vector<TimedMidi> midi;
  std::vector<ScheduledChange> changes;
  size_t tailFrames = 0;  // silence after the input
};

// Called after every block with the fraction of the render done.
using ProgressCallback = std::function<void(double)>;

// The plug-in's first two outputs (the first twice for a plug-in with one output), as long as
// the input plus the tail, at the input's rate. A mono input feeds both plug-in inputs. The
// plug-in must be resumed and its sample rate and block size set. Beats count from the start of
// the render at the tempo, also while the transport is stopped; events before --start-beat take
// effect in the first block, a change or note within a block at that block (a note at its frame).
Audio renderThrough(vsthost::LoadedPlugin& plugin, const Audio& input, const RenderPlan& plan,
                    const ProgressCallback& progress = {});

}  // namespace tool
