#include "tools/frizzet-host/Render.h"

#include <algorithm>
#include <cmath>

#include "tools/vsthost/VstHost.h"

namespace tool {

namespace {

// The input's samples of one block, read in place where the block lies within the input; the
// block that runs past its end and the tail read a copy padded with silence.
class BlockInput {
 public:
  BlockInput(const std::vector<float>& channel, size_t blockSize) : samples(channel), padded(blockSize, 0.0f) {}

  const float* at(size_t position, size_t frames) {
    if (position + frames <= samples.size()) return samples.data() + position;
    std::fill(padded.begin(), padded.end(), 0.0f);
    if (position < samples.size())
      std::copy(samples.begin() + static_cast<std::ptrdiff_t>(position), samples.end(), padded.begin());
    return padded.data();
  }

 private:
  const std::vector<float>& samples;
  std::vector<float> padded;
};

void setUpTransport(vsthost::LoadedPlugin& plugin, const HostSetup& host, double sampleRate) {
  vsthost::Transport& transport = plugin.transport;
  transport.playing = host.playing;
  transport.tempo = host.tempo;
  transport.timeSigNumerator = host.signature.numerator;
  transport.timeSigDenominator = host.signature.denominator;
  transport.ppqPos = host.startBeat;
  transport.samplePos = host.startBeat * 60.0 / host.tempo * sampleRate;
}

}  // namespace

Audio renderThrough(vsthost::LoadedPlugin& plugin, const Audio& input, const RenderPlan& plan,
                    const ProgressCallback& progress) {
  const double sampleRate = input.sampleRate;
  const size_t total = input.frames() + plan.tailFrames;
  const auto blockSize = static_cast<size_t>(plan.host.blockSize);
  BlockInput inLeft(input.channels.front(), blockSize);
  BlockInput inRight(input.channels.back(), blockSize);
  Audio output;
  output.sampleRate = sampleRate;
  output.channels.assign(2, std::vector<float>(total, 0.0f));

  std::vector<TimedMidi> midi = plan.midi;
  std::stable_sort(midi.begin(), midi.end(), [](const TimedMidi& a, const TimedMidi& b) { return a.beat < b.beat; });
  std::vector<ScheduledChange> changes = plan.changes;
  std::stable_sort(changes.begin(), changes.end(),
                   [](const ScheduledChange& a, const ScheduledChange& b) { return a.beat < b.beat; });

  setUpTransport(plugin, plan.host, sampleRate);
  const double framesPerBeat = sampleRate * 60.0 / plan.host.tempo;
  size_t nextMidi = 0, nextChange = 0;
  std::vector<vsthost::MidiMessage> blockMidi;
  for (size_t position = 0; position < total; position += blockSize) {
    const size_t frames = std::min(blockSize, total - position);
    const double blockBeat = plan.host.startBeat + static_cast<double>(position) / framesPerBeat;
    const double endBeat = plan.host.startBeat + static_cast<double>(position + frames) / framesPerBeat;

    for (; nextChange < changes.size() && changes[nextChange].beat < endBeat; ++nextChange)
      plugin.setParameter(changes[nextChange].index, changes[nextChange].normalized);
    blockMidi.clear();
    for (; nextMidi < midi.size() && midi[nextMidi].beat < endBeat; ++nextMidi) {
      const double offset = std::max(0.0, (midi[nextMidi].beat - blockBeat) * framesPerBeat);
      vsthost::MidiMessage message = midi[nextMidi].message;
      message.deltaFrames = static_cast<int32_t>(std::min(static_cast<size_t>(offset), frames - 1));
      blockMidi.push_back(message);
    }
    if (!blockMidi.empty()) plugin.sendMidi(blockMidi);

    plugin.processStereoBlock(inLeft.at(position, frames), inRight.at(position, frames),
                              output.channels[0].data() + position, output.channels[1].data() + position,
                              static_cast<int32_t>(frames));
    if (progress) progress(static_cast<double>(position + frames) / static_cast<double>(total));
  }
  if (plugin.numOutputs() == 1) output.channels[1] = output.channels[0];
  return output;
}

}  // namespace tool
