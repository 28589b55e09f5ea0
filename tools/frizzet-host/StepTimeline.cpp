#include "tools/frizzet-host/StepTimeline.h"

#include <algorithm>
#include <cmath>

namespace fz::tool {

namespace {

// The step at a position (in beats from the pattern's start), with swing and loop.
int32_t stepAt(const FrizzetPattern& pattern, double position) {
  if (position < 0.0) return -1;
  const double u = position * pattern.divisions;
  const double pair = std::floor(u / 2.0);
  const double within = u - 2.0 * pair;
  const auto index = static_cast<int64_t>(2.0 * pair) + (within >= 1.0 + 0.5 * pattern.swing ? 1 : 0);
  const int64_t total = pattern.stepCount();
  if (pattern.loop) return static_cast<int32_t>(((index % total) + total) % total);
  return index < total ? static_cast<int32_t>(index) : -1;
}

}  // namespace

std::vector<StepRun> stepTimeline(const FrizzetPattern& pattern, const RenderPlan& plan, double sampleRate,
                                  size_t frames) {
  std::vector<TimedMidi> midi = plan.midi;
  std::stable_sort(midi.begin(), midi.end(), [](const TimedMidi& a, const TimedMidi& b) { return a.beat < b.beat; });
  const double framesPerBeat = sampleRate * 60.0 / plan.host.tempo;
  const bool playing = plan.host.playing;

  std::vector<StepRun> runs;
  size_t nextMidi = 0;
  int32_t held = 0;
  bool latched = false;
  double triggerPosition = 0.0;
  for (size_t frame = 0; frame < frames; frame += kTimelineResolution) {
    const double elapsed = static_cast<double>(frame) / framesPerBeat;
    const double beat = plan.host.startBeat + elapsed;
    // While the host plays, the sequencer follows its position; otherwise its own clock, which
    // starts with the render.
    const double position = playing ? beat : elapsed;
    for (; nextMidi < midi.size() && midi[nextMidi].beat <= beat; ++nextMidi) {
      if (isNoteOn(midi[nextMidi].message)) {
        ++held;
        latched = true;
        triggerPosition = position;
      } else if (isNoteOff(midi[nextMidi].message)) {
        held = std::max(held - 1, 0);
      }
    }
    bool run = false;
    double patternPosition = position;
    switch (pattern.trigger) {
      case TriggerHost: run = playing; break;
      case TriggerFree: run = true; break;
      case TriggerGate:
        run = held > 0;
        patternPosition -= triggerPosition;
        break;
      case TriggerLatch:
        run = latched;
        patternPosition -= triggerPosition;
        break;
      default: break;
    }
    const int32_t step = run ? stepAt(pattern, patternPosition) : -1;
    if (runs.empty() || runs.back().step != step) runs.push_back({frame, step});
  }
  return runs;
}

}  // namespace fz::tool
