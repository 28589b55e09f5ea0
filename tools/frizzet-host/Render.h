#pragma once
// The offline render: the input in blocks through the plug-in, with the host's transport, MIDI
// notes and parameter changes at their beats. Only blocks are held, so a render of any length
// takes the same memory.

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/frizzet-host/HostEvents.h"
#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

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

// A linear ramp of a parameter's normalized value from one beat to a later one.
struct ScheduledRamp {
  int32_t index = 0;
  double startBeat = 0.0;
  float startValue = 0.0f;
  double endBeat = 0.0;
  float endValue = 0.0f;
};

struct RenderPlan {
  HostSetup host;
  std::vector<TimedMidi> midi;
  std::vector<ScheduledChange> changes;
  std::vector<ScheduledRamp> ramps;
  size_t tailFrames = 0;  // silence after the input
};

// Where the render's input comes from: one or two channels, read a block at a time.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  virtual size_t channelCount() const = 0;
  // Fills frames of each channel's buffer with the input's next frames.
  virtual void read(float* const* buffers, size_t frames) = 0;
};

// Where the render's output goes: the two outputs of every block in turn.
class BlockSink {
 public:
  virtual ~BlockSink() = default;
  virtual void write(const float* left, const float* right, size_t frames) = 0;
};

// Called after every block with the fraction of the render done.
using ProgressCallback = std::function<void(double)>;

// Renders inputFrames of the source and then the plan's tail of silence through the plug-in, in
// host blocks, into the sink: the plug-in's first two outputs (the first twice for a plug-in with
// one output). A mono source feeds both plug-in inputs. The plug-in must be resumed and its sample
// rate and block size set. Beats count from the start of the render at the tempo, also while the
// transport is stopped; events before --start-beat take effect in the first block, a change or
// note within a block at that block (a note at its frame).
void renderThrough(HostedPlugin& plugin, BlockSource& source, size_t inputFrames, double sampleRate,
                   const RenderPlan& plan, BlockSink& sink, const ProgressCallback& progress = {});

}  // namespace fz::tool
