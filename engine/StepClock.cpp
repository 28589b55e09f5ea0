#include <cmath>

#include "engine/Engine.h"
#include "engine/devices/Random.h"
#include "math/Floor.h"
#include "params/ChoiceIndex.h"

namespace fz {

namespace {

// Step positions this close below a whole number count as that number: the position arithmetic
// may land a hair short of an exact step time, which would start the step a sub-block late.
constexpr double kStepSnap = 1e-9;
constexpr double kExactWhole = 9007199254740992.0;  // 2^53
constexpr double kExactInt32 = 2147483648.0;        // 2^31

double snapToWholeStep(double u) {
  const double whole = fz::math::ceil(u);
  return whole - u <= kStepSnap ? whole : u;
}

// The step at position pos (beats, at least 0), or -1 past the end of a pattern that does not loop.
int32_t stepAt(double pos, int32_t divisions, int32_t total, float swing, bool loop) {
  const double u = snapToWholeStep(pos * divisions);
  const double pair = fz::math::floor(u / 2.0);
  const double within = u - 2.0 * pair;
  double idx = 2.0 * pair;
  // The second step of every pair starts late by up to half a step.
  if (within >= 1.0 + 0.5 * static_cast<double>(swing)) idx += 1.0;
  if (!std::isfinite(idx)) return -1;
  if (loop) {
    // idx is a whole number of at least 0: below 2^53 the integer remainder is fmod's, without
    // the library call. Below 2^31 the quotient's floor is exact in double (it lies at least
    // 1/total below the next whole number, far above the rounding), which spares ARMv7 a 64-bit
    // conversion and division in libgcc.
    if (idx < kExactInt32) {
      const double quotient = fz::math::floor(idx / static_cast<double>(total));
      return static_cast<int32_t>(idx - quotient * static_cast<double>(total));
    }
    if (idx < kExactWhole) return static_cast<int32_t>(static_cast<int64_t>(idx) % total);
    double wrapped = std::fmod(idx, static_cast<double>(total));
    if (wrapped < 0.0) wrapped += total;
    return static_cast<int32_t>(wrapped);
  }
  return idx < total ? static_cast<int32_t>(idx) : -1;
}

}  // namespace

void Engine::runStepClock(const float* plain, bool playing, double pos) {
  triggered.fill(false);

  const int32_t mode = choiceIndex(plain[param::trigger], TriggerHost, TriggerFree);
  bool run = playing;
  if (mode == TriggerFree) {
    run = true;
  } else if (mode == TriggerGate || mode == TriggerLatch) {
    if (noteOnPending) {
      triggerPosition = pos;
      latched = true;
      previousStep = -1;
      randomState = seedRandom(plain[param::seed]);
    }
    noteOnPending = false;
    run = mode == TriggerGate ? heldNotes > 0 : latched;
    if (mode == TriggerLatch && !playing && hostWasPlaying) {
      run = false;
      latched = false;
    }
    pos -= triggerPosition;
  }
  hostWasPlaying = playing;

  // Every start restarts the pattern and the random sequence from the Seed.
  if (run && !running) {
    previousStep = -1;
    randomState = seedRandom(plain[param::seed]);
  }
  running = run;

  const int32_t divisions = choiceIndex(plain[param::divisions], 2, 8);
  const int32_t beats = choiceIndex(plain[param::beats], 1, 8);
  const int32_t total = beats * divisions;
  const int32_t step =
      (run && pos >= 0.0) ? stepAt(pos, divisions, total, plain[param::swing], plain[param::loop] >= 0.5f) : -1;
  // The step being played is published whatever happens next, also when it stays where a restart
  // put the clock (-1: nothing plays).
  currentStep.store(step, std::memory_order_relaxed);
  if (step == previousStep) return;

  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    const size_t slot = static_cast<size_t>(t);
    if (step < 0 || plain[muteIndex(t)] >= 0.5f) {
      active[slot] = false;
      continue;
    }
    const int32_t value = choiceIndex(plain[stepIndex(t, step)], StepOff, StepHold);
    if (value == StepOff) {
      active[slot] = false;
    } else if (value == StepHold && active[slot] && step != 0 && previousStep >= 0 && previousStep < step) {
      // The clock moved forward without wrapping: the held note simply goes on.
    } else {
      active[slot] = true;
      triggered[slot] = true;
    }
  }

  if (triggered[DeviceType::Randomizer]) {
    pickRandomDevice(plain);
    if (randomChoice >= 1) triggered[static_cast<size_t>(randomChoice)] = true;
  }

  previousStep = step;
}

void Engine::pickRandomDevice(const float* plain) {
  randomChoice = 0;
  float sum = 0.0f;
  for (int32_t d = 1; d < kDeviceTypeCount; ++d) sum += plain[deviceBlockIndex(d, block::weight)];
  if (!(sum > 0.0001f)) return;
  float r = sum * unitRandom(randomState);
  for (int32_t d = 1; d < kEffectDeviceCount; ++d) {
    r -= plain[deviceBlockIndex(d, block::weight)];
    if (r <= 0.0f) {
      randomChoice = d;
      return;
    }
  }
  randomChoice = kEffectDeviceCount;
}

}  // namespace fz
