#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/ChoiceIndex.h"

namespace {

constexpr int32_t kSubBlock = 32;
constexpr float kSilentLevel = 0.0001f;
constexpr double kFadeInSeconds = 0.002;
constexpr double kFadeOutSeconds = 0.004;
constexpr float kOutputLimit = 50.0f;

// Smallest power of two that holds the integer part of samples (at least 1).
int32_t historyLength(double samples) {
  const double whole = std::floor(samples);
  int32_t length = 1;
  while (length < whole && length < (1 << 30)) length <<= 1;
  return length;
}

double historySeconds(int32_t type) {
  return (type == DeviceType::Reverser || type == DeviceType::Shuffler) ? 11.5 : 6.0;
}

// Tempo used for every time in the engine: the host's when it is above 1 BPM, else 120. An
// infinite tempo counts as missing too.
double effectiveTempo(double tempo) { return tempo > 1.0 && std::isfinite(tempo) ? tempo : 120.0; }

void writeHistory(fz::HistoryBuffer& history, const float* left, const float* right, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const size_t index = static_cast<size_t>((history.writePos + i) & history.mask);
    history.left[index] = left[i];
    history.right[index] = right[i];
  }
  history.writePos += count;
}

}  // namespace

Engine::Engine() {
  devices = {nullptr,    &modulator,  &tapeStop, &retrigger, &reverser, &stretcher,
             &lofi,      &distortion, &gater,    &delay,     &shuffler};
}

void Engine::prepare(double newSampleRate) {
  sampleRate = static_cast<float>(newSampleRate);
  for (int32_t d = 1; d < kDeviceTypeCount; ++d) {
    fz::Module& device = *devices[d];
    device.prepare(sampleRate);
    if (!device.needsHistory()) continue;
    const int32_t length = historyLength(fz::bufferedRate(static_cast<double>(sampleRate)) * historySeconds(d));
    // Both channels are allocated before the buffer changes, so a failed allocation leaves it
    // as it was.
    std::vector<float> left(static_cast<size_t>(length), 0.0f);
    std::vector<float> right(static_cast<size_t>(length), 0.0f);
    fz::HistoryBuffer& buffer = history[d];
    buffer.left.swap(left);
    buffer.right.swap(right);
    buffer.writePos = 0;
    buffer.validFrom = 0;
    buffer.mask = length - 1;
  }
  reset();
}

void Engine::reset() {
  for (int32_t d = 1; d < kDeviceTypeCount; ++d) {
    fz::Module& device = *devices[d];
    device.reset();
    device.level = 0.0f;
    device.filterLeft.s1 = device.filterLeft.s2 = 0.0f;
    device.filterRight.s1 = device.filterRight.s2 = 0.0f;
    // Everything written so far reads as silence from now on.
    history[d].validFrom = history[d].writePos;
  }
  running = false;
  freePosition = 0.0;
  freeSamples = 0;
  previousStep = -1;
  active.fill(false);
  randomChoice = 0;
  heldNotes = 0;
}

void Engine::noteOn() {
  heldNotes += 1;
  noteOnPending = true;
}

void Engine::noteOff() { heldNotes = std::max(heldNotes, 1) - 1; }

double Engine::positionAfter(double position, int32_t frames, double tempo) const {
  return position + static_cast<double>(frames) * effectiveTempo(tempo) / (static_cast<double>(sampleRate) * 60.0);
}

double Engine::freeRunningPosition() const {
  // Multiplying first keeps whole-step positions exact wherever the arithmetic allows.
  return freePosition + static_cast<double>(freeSamples) * freeTempo / (static_cast<double>(sampleRate) * 60.0);
}

void Engine::setFreeTempo(double tempo) {
  if (tempo == freeTempo) return;
  // A position that has run out of range after an absurd tempo starts again from 0.
  const double position = freeRunningPosition();
  freePosition = std::isfinite(position) ? position : 0.0;
  freeSamples = 0;
  freeTempo = tempo;
}

void Engine::process(float* left, float* right, int32_t frames, const float* plain, bool playing,
                     double tempo, double position) {
  if (frames < 1) return;
  const double beatTempo = effectiveTempo(tempo);
  const double samplesPerMinute = static_cast<double>(sampleRate) * 60.0;
  setFreeTempo(beatTempo);

  fz::DeviceContext context;
  context.sampleRate = sampleRate;
  context.samplesPerBar = 240.0 / beatTempo * static_cast<double>(sampleRate);
  context.generator = &randomState;
  gater.gateSteps = plain + gateStepIndex(0);

  std::array<int32_t, kEffectDeviceCount> order{};
  for (int32_t n = 1; n <= kEffectDeviceCount; ++n) {
    order[static_cast<size_t>(n - 1)] = choiceIndex(plain[orderSlotIndex(n)], 0, kEffectDeviceCount - 1) + 1;
  }

  for (int32_t o = 0; o < frames; o += kSubBlock) {
    const int32_t count = std::min(frames - o, kSubBlock);
    float* subLeft = left + o;
    float* subRight = right + o;
    const double pos = playing ? position + static_cast<double>(o) * beatTempo / samplesPerMinute
                               : freeRunningPosition();
    runStepClock(plain, playing, pos);

    float masterDryLeft[kSubBlock];
    float masterDryRight[kSubBlock];
    std::copy(subLeft, subLeft + count, masterDryLeft);
    std::copy(subRight, subRight + count, masterDryRight);

    runChain(subLeft, subRight, count, plain, order, context);
    applyMasterStage(subLeft, subRight, masterDryLeft, masterDryRight, count, plain);

    freeSamples += count;
  }
}

void Engine::runChain(float* left, float* right, int32_t count, const float* plain,
                      const std::array<int32_t, kEffectDeviceCount>& order, fz::DeviceContext& context) {
  std::array<bool, kDeviceTypeCount> done{};
  for (const int32_t t : order) {
    if (done[static_cast<size_t>(t)]) continue;  // a device plays at its first slot only
    done[static_cast<size_t>(t)] = true;
    fz::Module& device = *devices[static_cast<size_t>(t)];
    fz::HistoryBuffer& buffer = history[static_cast<size_t>(t)];
    const float* block = plain + deviceBlockIndex(t, 0);
    context.parameters = block;
    context.type = t;

    if (device.needsHistory() && buffer.mask >= 1) writeHistory(buffer, left, right, count);

    const bool plays = active[static_cast<size_t>(t)] || (t == randomChoice && active[DeviceType::Randomizer]);
    if (plays && triggered[static_cast<size_t>(t)]) {
      device.historyStart = buffer.mask >= 1 ? buffer.writePos - count : 0;
      device.elapsed = 0;
      device.trigger(context);
    }

    const float target = plays ? 1.0f : 0.0f;
    // In double, so a 2 ms fade at 48 kHz is exactly three sub-blocks.
    const auto delta = static_cast<float>(
        count / ((plays ? kFadeInSeconds : kFadeOutSeconds) * static_cast<double>(sampleRate)));
    const float oldLevel = device.level;
    const float newLevel = target > oldLevel ? std::min(oldLevel + delta, target) : std::max(oldLevel - delta, target);
    device.level = newLevel;
    const bool silent = newLevel <= kSilentLevel && oldLevel <= kSilentLevel;

    const int32_t filterType = choiceIndex(block[block::filter], 0, 4);
    const float mix = block[block::mix];
    const float pan = block[block::pan];
    const float gain = 2.0f * block[block::volume];

    float workLeft[kSubBlock];
    float workRight[kSubBlock];
    if (t == DeviceType::Delay) {
      // A send: its echoes keep sounding after its input has faded out.
      if (silent && delay.tailFinished()) continue;
      std::copy(left, left + count, workLeft);
      std::copy(right, right + count, workRight);
      delay.processDelay(workLeft, workRight, count, context, newLevel);
      fz::applyOutputStage(device, workLeft, workRight, count, filterType, context, pan, gain);
      for (int32_t i = 0; i < count; ++i) {
        left[i] += workLeft[i] * mix;
        right[i] += workRight[i] * mix;
      }
      continue;
    }

    if (silent) {
      device.elapsed += count;
      continue;
    }
    std::copy(left, left + count, workLeft);
    std::copy(right, right + count, workRight);
    device.process(workLeft, workRight, count, context, buffer);
    device.elapsed += count;
    fz::applyOutputStage(device, workLeft, workRight, count, filterType, context, pan, gain);
    // The crossfade follows the level ramp sample by sample; left and right still hold the dry signal.
    for (int32_t i = 0; i < count; ++i) {
      const float g = (oldLevel + (newLevel - oldLevel) * static_cast<float>(i + 1) / static_cast<float>(count)) * mix;
      left[i] = left[i] * (1.0f - g) + workLeft[i] * g;
      right[i] = right[i] * (1.0f - g) + workRight[i] * g;
    }
  }
}

void Engine::applyMasterStage(float* left, float* right, const float* dryLeft, const float* dryRight,
                              int32_t count, const float* plain) const {
  const float mix = plain[param::mix];
  const float volume = 2.0f * plain[param::volume];
  const float p = 2.0f * (plain[param::pan] - 0.5f);
  const float gainLeft = p > 0.0f ? 1.0f - p : 1.0f;
  const float gainRight = p < 0.0f ? 1.0f + p : 1.0f;
  const bool clip = plain[param::softClip] >= 0.5f;
  const auto finish = [clip](float y) {
    if (clip) y = fz::softClip(y);
    return std::fabs(y) < kOutputLimit ? y : 0.0f;  // also turns NaN into silence
  };
  for (int32_t i = 0; i < count; ++i) {
    left[i] = finish((mix * left[i] + (1.0f - mix) * dryLeft[i]) * volume * gainLeft);
    right[i] = finish((mix * right[i] + (1.0f - mix) * dryRight[i]) * volume * gainRight);
  }
}
