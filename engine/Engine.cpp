#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#if defined(__arm__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

#include "params/ChoiceIndex.h"

namespace fz {

namespace {

constexpr float kOutputLimit = 50.0f;

// Tempo used for every time in the engine: the host's when it is above 1 BPM, else 120. An
// infinite tempo counts as missing too.
double effectiveTempo(double tempo) { return tempo > 1.0 && std::isfinite(tempo) ? tempo : 120.0; }

// GCC vectorizes these loops by itself on aarch64 and x86-64, but leaves float loops to the
// scalar unit on ARMv7, as NEON flushes subnormals to zero; there they take four lanes at a time
// in NEON. The plug-in runs with flush-to-zero on, and NEON rounds to nearest as the scalar unit
// does, so the lanes give the scalar code's bits (a NaN may get another payload, which the guard
// turns into silence either way).

// The master mix, volume and pan of one channel, in place.
void mixMaster(float* wet, const float* dry, int32_t count, float mix, float volume, float gain) {
  const float dryMix = 1.0f - mix;
  int32_t i = 0;
#if defined(__arm__) && defined(__ARM_NEON)
  for (; i + 4 <= count; i += 4) {
    const float32x4_t sum = vaddq_f32(vmulq_n_f32(vld1q_f32(wet + i), mix), vmulq_n_f32(vld1q_f32(dry + i), dryMix));
    vst1q_f32(wet + i, vmulq_n_f32(vmulq_n_f32(sum, volume), gain));
  }
#endif
  for (; i < count; ++i) wet[i] = (mix * wet[i] + dryMix * dry[i]) * volume * gain;
}

// Both channels + their work * gain, in place.
void addScaled(float* left, float* right, const float* workLeft, const float* workRight, int32_t count, float gain) {
  int32_t i = 0;
#if defined(__arm__) && defined(__ARM_NEON)
  for (; i + 4 <= count; i += 4) {
    vst1q_f32(left + i, vaddq_f32(vld1q_f32(left + i), vmulq_n_f32(vld1q_f32(workLeft + i), gain)));
    vst1q_f32(right + i, vaddq_f32(vld1q_f32(right + i), vmulq_n_f32(vld1q_f32(workRight + i), gain)));
  }
#endif
  for (; i < count; ++i) {
    left[i] += workLeft[i] * gain;
    right[i] += workRight[i] * gain;
  }
}

// The output guard: a sample at or beyond the limit, or NaN, becomes silence.
void guardMaster(float* samples, int32_t count) {
  int32_t i = 0;
#if defined(__arm__) && defined(__ARM_NEON)
  const float32x4_t limit = vdupq_n_f32(kOutputLimit);
  for (; i + 4 <= count; i += 4) {
    const float32x4_t x = vld1q_f32(samples + i);
    const uint32x4_t keep = vcltq_f32(vabsq_f32(x), limit);  // all ones where it holds; not for NaN
    vst1q_f32(samples + i, vreinterpretq_f32_u32(vandq_u32(vreinterpretq_u32_f32(x), keep)));
  }
#endif
  for (; i < count; ++i) samples[i] = std::fabs(samples[i]) < kOutputLimit ? samples[i] : 0.0f;
}

}  // namespace

Engine::OutputSettings Engine::outputSettings(const float* block) {
  return {choiceIndex(block[block::filter], 0, 4), block[block::mix], block[block::pan], 2.0f * block[block::volume]};
}

Engine::Engine() {
  std::apply([this](auto&... device) { (slots[device.kType].hold(device), ...); }, devices);
}

void Engine::prepare(double newSampleRate) {
  sampleRate = static_cast<float>(newSampleRate);
  for (int32_t d = 1; d < kDeviceTypeCount; ++d) {
    fz::Module& device = *slots[d].device;
    device.prepare(sampleRate);
    if (!device.needsHistory()) continue;
    const int32_t length =
        fz::ringLength(fz::bufferedRate(static_cast<double>(sampleRate)) * kDevices[d].historySeconds);
    // Both channels are allocated before the buffer changes, so a failed allocation leaves it
    // as it was.
    std::vector<float> left(static_cast<size_t>(length), 0.0f);
    std::vector<float> right(static_cast<size_t>(length), 0.0f);
    fz::HistoryBuffer& buffer = slots[d].history;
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
    DeviceSlot& slot = slots[d];
    slot.device->reset();
    slot.fade.reset();
    slot.output.reset();
    // Everything written so far reads as silence from now on.
    slot.history.validFrom = slot.history.writePos;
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

void Engine::process(float* left, float* right, int32_t frames, const float* plain, bool playing, double tempo,
                     double position) {
  if (frames < 1) return;
  const double beatTempo = effectiveTempo(tempo);
  const double samplesPerMinute = static_cast<double>(sampleRate) * 60.0;
  setFreeTempo(beatTempo);

  fz::DeviceContext context;
  context.sampleRate = sampleRate;
  context.samplesPerBar = 240.0 / beatTempo * static_cast<double>(sampleRate);
  context.generator = &randomState;
  context.gateSteps = plain + gateStepIndex(0);

  std::array<int32_t, kEffectDeviceCount> order{};
  for (int32_t n = 1; n <= kEffectDeviceCount; ++n) {
    order[static_cast<size_t>(n - 1)] = choiceIndex(plain[orderSlotIndex(n)], 0, kEffectDeviceCount - 1) + 1;
  }

  for (int32_t o = 0; o < frames; o += fz::kSubBlock) {
    const int32_t count = std::min(frames - o, fz::kSubBlock);
    float* subLeft = left + o;
    float* subRight = right + o;
    const double pos =
        playing ? position + static_cast<double>(o) * beatTempo / samplesPerMinute : freeRunningPosition();
    runStepClock(plain, playing, pos);

    float masterDryLeft[fz::kSubBlock];
    float masterDryRight[fz::kSubBlock];
    fz::copyStereo(subLeft, subRight, masterDryLeft, masterDryRight, count);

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
    runChainDevice(t, slots[static_cast<size_t>(t)], left, right, count, plain, context);
  }
}

void Engine::runChainDevice(int32_t t, DeviceSlot& slot, float* left, float* right, int32_t count, const float* plain,
                            fz::DeviceContext& context) {
  const float* block = plain + deviceBlockIndex(t, 0);
  context.parameters = block;
  context.type = t;

  // Only the devices that draw on the past have a buffer (mask 0 otherwise).
  if (slot.history.mask >= 1) fz::writeHistory(slot.history, left, right, count);
  const bool plays = active[static_cast<size_t>(t)] || (t == randomChoice && active[DeviceType::Randomizer]);
  if (plays && triggered[static_cast<size_t>(t)]) slot.start(count, context);
  const Fade::Ramp fade = slot.fade.advance(plays, count, sampleRate);

  if (slot.send) {
    if (fade.silent && slot.device->tailFinished()) return;
    runSend(slot, left, right, count, context, fade, outputSettings(block));
  } else if (fade.silent) {
    slot.elapsed += count;  // not heard, but its time since the start runs on
  } else {
    runInsert(slot, left, right, count, context, fade, outputSettings(block));
  }
}

// An insert: the device's output replaces the signal by its fade level and mix, the crossfade
// following the level ramp sample by sample.
void Engine::runInsert(DeviceSlot& slot, float* left, float* right, int32_t count, fz::DeviceContext& context,
                       const Fade::Ramp& fade, const OutputSettings& output) {
  float workLeft[fz::kSubBlock];
  float workRight[fz::kSubBlock];
  fz::copyStereo(left, right, workLeft, workRight, count);
  slot.play(workLeft, workRight, count, context);
  slot.output.process(workLeft, workRight, count, output.filterType, context, output.pan, output.gain);
  Fade::blend(fade, output.mix, left, right, workLeft, workRight, count);
}

// A send: its input is scaled by its fade level, and its output is added to the signal and keeps
// sounding after the input has faded out, until it has died away.
void Engine::runSend(DeviceSlot& slot, float* left, float* right, int32_t count, fz::DeviceContext& context,
                     const Fade::Ramp& fade, const OutputSettings& output) {
  float workLeft[fz::kSubBlock];
  float workRight[fz::kSubBlock];
  fz::copyStereo(left, right, workLeft, workRight, count);
  context.inputLevel = fade.to;
  slot.play(workLeft, workRight, count, context);
  slot.output.process(workLeft, workRight, count, output.filterType, context, output.pan, output.gain);
  addScaled(left, right, workLeft, workRight, count, output.mix);
}

void Engine::applyMasterStage(float* left, float* right, const float* dryLeft, const float* dryRight, int32_t count,
                              const float* plain) const {
  const float mix = plain[param::mix];
  const float volume = 2.0f * plain[param::volume];
  const fz::PanGains balance = fz::panGains(plain[param::pan]);
  mixMaster(left, dryLeft, count, mix, volume, balance.left);
  mixMaster(right, dryRight, count, mix, volume, balance.right);
  if (plain[param::softClip] >= 0.5f) {
    fz::softClipRun(left, count);
    fz::softClipRun(right, count);
  }
  guardMaster(left, count);
  guardMaster(right, count);
}

}  // namespace fz
