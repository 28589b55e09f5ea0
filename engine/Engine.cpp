#include "engine/Engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#if defined(__ARM_NEON)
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

#if defined(__arm__) && defined(__ARM_NEON)
// The output guard on four lanes. The magnitude is compared as an integer: for every float, that
// of 50 included, the bits without the sign order as the magnitudes do, and NaN lies above them
// all. (GCC does a float comparison of NEON lanes one lane at a time in the scalar unit.)
float32x4_t guardLanes(float32x4_t x) {
  const uint32x4_t bits = vreinterpretq_u32_f32(x);
  const uint32x4_t magnitude = vandq_u32(bits, vdupq_n_u32(0x7FFFFFFFu));
  const uint32x4_t keep = vcltq_u32(magnitude, vdupq_n_u32(std::bit_cast<uint32_t>(kOutputLimit)));
  return vreinterpretq_f32_u32(vandq_u32(bits, keep));
}
#endif

// The output guard: a sample at or beyond the limit, or NaN, becomes silence.
float guardSample(float x) { return std::fabs(x) < kOutputLimit ? x : 0.0f; }

// The master mix, volume and pan of both channels, in place, and with guarded the output guard as
// well; in one loop, as the channels share all but their pan's gain. With ownDry each channel is
// its own dry signal: no device changed it (the dry buffers are not read). The four buffers do
// not overlap.
//
// With unity (Mix at 100 %, Volume at 100 %, Pan in the middle: mix, volume and both gains 1, the
// usual case) the products with 1 are left out, which gives the same bits: the processor flushes
// subnormal operands to zero, so x * 1 and x + 0 * d are what the whole formula gives for every x,
// and what they give otherwise (x * 1 for inf, where the formula gives NaN) the guard silences
// either way. (x * volume stays a product, as a product does the flushing, and the 0 * d stays,
// as it is NaN for an infinite d.)
template <bool ownDry, bool guarded, bool unity>
void mixMaster(float* __restrict left, float* __restrict right, const float* __restrict dryLeft,
               const float* __restrict dryRight, int32_t count, float mix, float volume, fz::PanGains balance) {
  static_assert(guarded || !unity || !ownDry, "x * 1 for x + 0 * x only where the guard follows");
  const float dryMix = 1.0f - mix;
  const float gainLeft = balance.left;
  const float gainRight = balance.right;
  int32_t i = 0;
#if defined(__aarch64__)
  if (unity && guarded && count == fz::kSubBlock) {
    // Sixteen floats a load and a store, where GCC's loop moves four or eight. The guard is one
    // compare of magnitudes, 50 > |x| as a mask (false for NaN), and x kept where it holds:
    // written out, as GCC takes vcaltq_f32 apart into two instructions.
    const float32x4_t volumeLanes = vdupq_n_f32(volume);
    const float32x4_t dryLanes = vdupq_n_f32(dryMix);
    const float32x4_t limit = vdupq_n_f32(kOutputLimit);
    const auto guard = [limit](float32x4_t x) {
      uint32x4_t keep;
      asm("facgt %0.4s, %1.4s, %2.4s" : "=w"(keep) : "w"(limit), "w"(x));
      return vreinterpretq_f32_u32(vandq_u32(keep, vreinterpretq_u32_f32(x)));
    };
    const auto mixSixteen = [&](float* wet, const float* dry) {
      float32x4x4_t x = vld1q_f32_x4(wet);
      float32x4x4_t d{};
      if constexpr (!ownDry) d = vld1q_f32_x4(dry);
      for (int32_t k = 0; k < 4; ++k) {
        const float32x4_t out =
            ownDry ? vmulq_f32(x.val[k], volumeLanes) : vaddq_f32(x.val[k], vmulq_f32(d.val[k], dryLanes));
        x.val[k] = guard(out);
      }
      vst1q_f32_x4(wet, x);
    };
    for (int32_t h = 0; h < fz::kSubBlock; h += 16) {
      mixSixteen(left + h, dryLeft + h);
      mixSixteen(right + h, dryRight + h);
    }
    return;
  }
#elif defined(__arm__) && defined(__ARM_NEON)
  const float32x4_t wetLanes = vdupq_n_f32(mix);
  const float32x4_t dryLanes = vdupq_n_f32(dryMix);
  const float32x4_t volumeLanes = vdupq_n_f32(volume);
  const float32x4_t gainLeftLanes = vdupq_n_f32(gainLeft);
  const float32x4_t gainRightLanes = vdupq_n_f32(gainRight);
  const auto lanes = [&](float* wet, const float* dry, float32x4_t gainLanes) {
    const float32x4_t w = vld1q_f32(wet + i);
    float32x4_t out;
    if constexpr (unity && ownDry) {
      out = vmulq_f32(w, volumeLanes);
    } else if constexpr (unity) {
      out = vaddq_f32(w, vmulq_f32(vld1q_f32(dry + i), dryLanes));
    } else {
      const float32x4_t d = ownDry ? w : vld1q_f32(dry + i);
      const float32x4_t sum = vaddq_f32(vmulq_f32(w, wetLanes), vmulq_f32(d, dryLanes));
      out = vmulq_f32(vmulq_f32(sum, volumeLanes), gainLanes);
    }
    vst1q_f32(wet + i, guarded ? guardLanes(out) : out);
  };
  for (; i < (count & ~3); i += 4) {
    lanes(left, dryLeft, gainLeftLanes);
    lanes(right, dryRight, gainRightLanes);
  }
#endif
  for (; i < count; ++i) {
    float outLeft;
    float outRight;
    if constexpr (unity && ownDry) {
      outLeft = left[i] * volume;
      outRight = right[i] * volume;
    } else if constexpr (unity) {
      outLeft = left[i] + dryMix * dryLeft[i];
      outRight = right[i] + dryMix * dryRight[i];
    } else {
      const float dl = ownDry ? left[i] : dryLeft[i];
      const float dr = ownDry ? right[i] : dryRight[i];
      outLeft = (mix * left[i] + dryMix * dl) * volume * gainLeft;
      outRight = (mix * right[i] + dryMix * dr) * volume * gainRight;
    }
    left[i] = guarded ? guardSample(outLeft) : outLeft;
    right[i] = guarded ? guardSample(outRight) : outRight;
  }
}

// The output guard alone, in place.
void guardMaster(float* samples, int32_t count) {
  int32_t i = 0;
#if defined(__arm__) && defined(__ARM_NEON)
  for (; i + 4 <= count; i += 4) vst1q_f32(samples + i, guardLanes(vld1q_f32(samples + i)));
#endif
  for (; i < count; ++i) samples[i] = guardSample(samples[i]);
}

// Both channels + their work * its gain * mix, in place.
void addScaled(float* left, float* right, const float* workLeft, const float* workRight, int32_t count,
               fz::OutputGains gains, float mix) {
  int32_t i = 0;
#if defined(__arm__) && defined(__ARM_NEON)
  const float32x4_t gainLeft = vdupq_n_f32(gains.left);
  const float32x4_t gainRight = vdupq_n_f32(gains.right);
  const float32x4_t mixLanes = vdupq_n_f32(mix);
  for (; i < (count & ~3); i += 4) {
    const float32x4_t wl = vmulq_f32(vmulq_f32(vld1q_f32(workLeft + i), gainLeft), mixLanes);
    const float32x4_t wr = vmulq_f32(vmulq_f32(vld1q_f32(workRight + i), gainRight), mixLanes);
    vst1q_f32(left + i, vaddq_f32(vld1q_f32(left + i), wl));
    vst1q_f32(right + i, vaddq_f32(vld1q_f32(right + i), wr));
  }
#endif
  for (; i < count; ++i) {
    left[i] += workLeft[i] * gains.left * mix;
    right[i] += workRight[i] * gains.right * mix;
  }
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

  const ChainOrder& order = currentChainOrder(plain);

  for (int32_t o = 0; o < frames; o += fz::kSubBlock) {
    const int32_t count = std::min(frames - o, fz::kSubBlock);
    float* subLeft = left + o;
    float* subRight = right + o;
    const double pos =
        playing ? position + static_cast<double>(o) * beatTempo / samplesPerMinute : freeRunningPosition();
    runStepClock(plain, playing, pos);

    float masterDryLeft[fz::kSubBlock];
    float masterDryRight[fz::kSubBlock];
    MasterDry dry{masterDryLeft, masterDryRight, false};
    runChain(subLeft, subRight, count, plain, order, context, dry);
    applyMasterStage(subLeft, subRight, dry, count, plain);

    freeSamples += count;
  }
}

const Engine::ChainOrder& Engine::currentChainOrder(const float* plain) {
  std::array<uint32_t, kEffectDeviceCount> bits;
  for (int32_t n = 1; n <= kEffectDeviceCount; ++n)
    bits[static_cast<size_t>(n - 1)] = std::bit_cast<uint32_t>(plain[orderSlotIndex(n)]);
  if (bits == chainOrderBits) return chainOrder;
  uint64_t packed = 0;
  int32_t count = 0;
  std::array<bool, kDeviceTypeCount> placed{};
  for (int32_t n = 1; n <= kEffectDeviceCount; ++n) {
    const int32_t t = choiceIndex(plain[orderSlotIndex(n)], 0, kEffectDeviceCount - 1) + 1;
    if (placed[static_cast<size_t>(t)]) continue;
    placed[static_cast<size_t>(t)] = true;
    packed |= static_cast<uint64_t>(t) << (4 * count++);
  }
  chainOrder.packed = packed;
  chainOrderBits = bits;
  return chainOrder;
}

void Engine::runChain(float* left, float* right, int32_t count, const float* plain, const ChainOrder& order,
                      fz::DeviceContext& context, MasterDry& dry) {
  // The devices that play: those of the step and the Randomizer's choice (0 when none: the
  // Randomizer's own kind, which has no device). In a local: the devices' calls could change the
  // members as far as the compiler knows, and one look-up a device is all the loop then needs.
  std::array<bool, kDeviceTypeCount> playing = active;
  playing[static_cast<size_t>(active[DeviceType::Randomizer] ? randomChoice : 0)] = true;
  for (uint64_t rest = order.packed; rest != 0; rest >>= 4) {
    const auto t = static_cast<int32_t>(rest & 15u);
    DeviceSlot& slot = slots[static_cast<size_t>(t)];
    // Only the devices that draw on the past have a buffer (mask 0 otherwise).
    if (slot.history.mask >= 1) fz::writeHistory(slot.history, left, right, count);
    const bool plays = playing[static_cast<size_t>(t)];
    // Most devices rest most of the time: not heard, not fading, no tail. Their step here is
    // inline, the rest a call.
    if (!plays && slot.fade.resting()) {
      if (!slot.send) {
        slot.elapsed += count;  // not heard, but its time since the start runs on
        continue;
      }
      if (slot.device->tailFinished()) continue;
    }
    runChainDevice(t, slot, plays, left, right, count, plain, context, dry);
  }
}

void Engine::runChainDevice(int32_t t, DeviceSlot& slot, bool plays, float* left, float* right, int32_t count,
                            const float* plain, fz::DeviceContext& context, MasterDry& dry) {
  const float* block = plain + deviceBlockIndex(t, 0);
  context.parameters = block;
  context.type = t;
  if (plays && triggered[static_cast<size_t>(t)]) slot.start(count, context);
  const Fade::Ramp fade = slot.fade.advance(plays, count, sampleRate);

  if (slot.send) {
    if (fade.silent && slot.device->tailFinished()) return;
  } else if (fade.silent) {
    slot.elapsed += count;  // faded out below hearing: as a resting insert
    return;
  }
  // The first device heard keeps the dry signal before it changes it.
  if (!dry.copied) {
    fz::copyStereo(left, right, dry.left, dry.right, count);
    dry.copied = true;
  }
  if (slot.send) {
    runSend(slot, left, right, count, context, fade, outputSettings(block));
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
  // The output stage's gains ride in the crossfade's pass.
  slot.output.filter(workLeft, workRight, count, output.filterType, context);
  const fz::OutputGains gains = fz::outputGains(output.pan, output.gain);
  // A full sub-block, the usual case, with its length known to the compiler.
  if (count == fz::kSubBlock) {
    Fade::blend(fade, output.mix, left, right, workLeft, workRight, gains.left, gains.right, fz::kSubBlock);
  } else {
    Fade::blend(fade, output.mix, left, right, workLeft, workRight, gains.left, gains.right, count);
  }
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
  slot.output.filter(workLeft, workRight, count, output.filterType, context);
  const fz::OutputGains gains = fz::outputGains(output.pan, output.gain);
  // A full sub-block, the usual case, with its length known to the compiler.
  if (count == fz::kSubBlock) {
    addScaled(left, right, workLeft, workRight, fz::kSubBlock, gains, output.mix);
  } else {
    addScaled(left, right, workLeft, workRight, count, gains, output.mix);
  }
}

void Engine::applyMasterStage(float* left, float* right, const MasterDry& dry, int32_t count,
                              const float* plain) const {
  const float mix = plain[param::mix];
  const float volume = 2.0f * plain[param::volume];
  const fz::PanGains balance = fz::panGains(plain[param::pan]);
  const bool softClip = plain[param::softClip] >= 0.5f;
  const bool unity = mix == 1.0f && volume == 1.0f && balance.left == 1.0f && balance.right == 1.0f;
  // Without soft clip the guard follows the mix in the same pass.
  const auto mixBoth = [&](auto ownDry, auto guarded, auto atUnity) {
    constexpr bool own = decltype(ownDry)::value;
    constexpr bool guard = decltype(guarded)::value;
    constexpr bool one = decltype(atUnity)::value;
    // A full sub-block, the usual case, with its length known to the compiler.
    if (count == fz::kSubBlock) {
      mixMaster<own, guard, one>(left, right, dry.left, dry.right, fz::kSubBlock, mix, volume, balance);
    } else {
      mixMaster<own, guard, one>(left, right, dry.left, dry.right, count, mix, volume, balance);
    }
  };
  using Yes = std::true_type;
  using No = std::false_type;
  if (softClip) {
    if (!dry.copied) {
      mixBoth(Yes{}, No{}, No{});
    } else {
      unity ? mixBoth(No{}, No{}, Yes{}) : mixBoth(No{}, No{}, No{});
    }
    fz::softClipRun(left, count);
    fz::softClipRun(right, count);
    guardMaster(left, count);
    guardMaster(right, count);
  } else if (unity) {
    dry.copied ? mixBoth(No{}, Yes{}, Yes{}) : mixBoth(Yes{}, Yes{}, Yes{});
  } else {
    dry.copied ? mixBoth(No{}, Yes{}, No{}) : mixBoth(Yes{}, Yes{}, No{});
  }
}

}  // namespace fz
