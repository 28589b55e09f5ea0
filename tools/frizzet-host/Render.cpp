#include "tools/frizzet-host/Render.h"

#include <algorithm>
#include <cmath>

#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

namespace {

// The input of one block: the source's next frames while it lasts, then silence.
class BlockInput {
 public:
  BlockInput(BlockSource& input, size_t inputFrames, size_t blockSize)
      : source(input), remaining(inputFrames), left(blockSize, 0.0f), right(blockSize, 0.0f) {}

  void next(size_t frames) {
    const size_t fromSource = std::min(frames, remaining);
    float* buffers[2] = {left.data(), right.data()};
    if (fromSource > 0) source.read(buffers, fromSource);
    remaining -= fromSource;
    for (float* buffer : buffers) std::fill(buffer + fromSource, buffer + frames, 0.0f);
  }

  const float* leftChannel() const { return left.data(); }
  // A mono source feeds both inputs.
  const float* rightChannel() const { return source.channelCount() == 1 ? left.data() : right.data(); }

 private:
  BlockSource& source;
  size_t remaining;
  std::vector<float> left;
  std::vector<float> right;
};

}  // namespace

void renderThrough(HostedPlugin& plugin, BlockSource& source, size_t inputFrames, double sampleRate,
                   const RenderPlan& plan, BlockSink& sink, const ProgressCallback& progress) {
  const size_t total = inputFrames + plan.tailFrames;
  const auto blockSize = static_cast<size_t>(plan.host.blockSize);
  BlockInput input(source, inputFrames, blockSize);
  std::vector<float> outLeft(blockSize, 0.0f), outRight(blockSize, 0.0f);
  const bool oneOutput = plugin.numOutputs() == 1;
  std::vector<TimedMidi> midi = plan.midi;
  std::stable_sort(midi.begin(), midi.end(), [](const TimedMidi& a, const TimedMidi& b) { return a.beat < b.beat; });
  std::vector<ScheduledChange> changes = plan.changes;
  std::stable_sort(changes.begin(), changes.end(),
                   [](const ScheduledChange& a, const ScheduledChange& b) { return a.beat < b.beat; });

  plugin.startTransport(plan.host, sampleRate);
  const double framesPerBeat = sampleRate * 60.0 / plan.host.tempo;
  size_t nextMidi = 0, nextChange = 0;
  std::vector<bool> rampDone(plan.ramps.size(), false);
  std::vector<vsthost::MidiMessage> blockMidi;
  for (size_t position = 0; position < total; position += blockSize) {
    const size_t frames = std::min(blockSize, total - position);
    const double blockBeat = plan.host.startBeat + static_cast<double>(position) / framesPerBeat;
    const double endBeat = plan.host.startBeat + static_cast<double>(position + frames) / framesPerBeat;

    for (; nextChange < changes.size() && changes[nextChange].beat < endBeat; ++nextChange)
      plugin.setParameter(changes[nextChange].index, changes[nextChange].normalized);
    for (size_t r = 0; r < plan.ramps.size(); ++r) {
      const ScheduledRamp& ramp = plan.ramps[r];
      if (rampDone[r] || endBeat <= ramp.startBeat) continue;
      const double along =
          (std::clamp(blockBeat, ramp.startBeat, ramp.endBeat) - ramp.startBeat) / (ramp.endBeat - ramp.startBeat);
      plugin.setParameter(ramp.index, static_cast<float>(ramp.startValue + (ramp.endValue - ramp.startValue) * along));
      rampDone[r] = blockBeat >= ramp.endBeat;
    }
    blockMidi.clear();
    for (; nextMidi < midi.size() && midi[nextMidi].beat < endBeat; ++nextMidi) {
      const double offset = std::max(0.0, (midi[nextMidi].beat - blockBeat) * framesPerBeat);
      vsthost::MidiMessage message = midi[nextMidi].message;
      message.deltaFrames = static_cast<int32_t>(std::min(static_cast<size_t>(offset), frames - 1));
      blockMidi.push_back(message);
    }
    if (!blockMidi.empty()) plugin.sendMidi(blockMidi);

    input.next(frames);
    plugin.processStereoBlock(input.leftChannel(), input.rightChannel(), outLeft.data(), outRight.data(),
                              static_cast<int32_t>(frames));
    sink.write(outLeft.data(), oneOutput ? outLeft.data() : outRight.data(), frames);
    if (progress) progress(static_cast<double>(position + frames) / static_cast<double>(total));
  }
}

}  // namespace fz::tool
