#include "engine/devices/Gater.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "math/Exp2.h"
#include "params/DeviceUnits.h"

namespace fz {

void Gater::trigger(const DeviceContext& context) {
  // A new step starts at the first level without a glide.
  gateLevel = context.gateSteps != nullptr ? context.gateSteps[0] : 1.0f;
}

Gater::Settings Gater::settingsFor(const DeviceContext& context) {
  Settings s{};
  s.stepLength = stepTime(context, GaterSlot::StepTime);
  s.stepCount = gateStepCount(deviceParameter(context, GaterSlot::Steps));
  // The glide time is a fraction of the gate step, at least 0.5 ms.
  const float smoothing = deviceParameter(context, GaterSlot::Smoothing);
  const float tau = std::max(smoothing * static_cast<float>(s.stepLength) / context.sampleRate, 0.0005f);
  s.glide = 1.0f - math::exp(-1.0f / (context.sampleRate * tau));
  return s;
}

namespace {

// The gate step that sample n after the trigger falls in: the pattern is aligned to the trigger,
// gate step 0 begins at the step that started the device.
int64_t gateStepAt(int64_t n, double stepLength) { return static_cast<int64_t>(static_cast<double>(n) / stepLength); }

// The first sample after n in another gate step than n's. gateStepAt never decreases with n
// (a conversion and a division by a positive number are monotonic), so the estimate from the
// step's end is moved to the exact first sample the same formula puts in another step.
int64_t nextGateStepStart(int64_t n, double stepLength) {
  const int64_t step = gateStepAt(n, stepLength);
  int64_t next = std::max(n + 1, static_cast<int64_t>(static_cast<double>(step + 1) * stepLength));
  while (next > n + 1 && gateStepAt(next - 1, stepLength) != step) --next;
  while (gateStepAt(next, stepLength) == step) ++next;
  return next;
}

}  // namespace

void Gater::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  const int64_t elapsed = context.elapsed;
  const Settings& s = settings.get(context, settingsFor);
  const double stepLength = s.stepLength;
  const int32_t stepCount = s.stepCount;
  const float glide = s.glide;

  // The gate step is worked out where it changes, not divided out for every sample (a 64-bit
  // division and two conversions per sample on ARMv7).
  const float* steps = context.gateSteps;
  auto targetAt = [&](int64_t n) { return steps != nullptr ? steps[gateStepAt(n, stepLength) % stepCount] : 1.0f; };
  auto changeWithin = [&](int64_t n) {  // the index in this block of the next change after n, or count
    const int64_t next = nextGateStepStart(n, stepLength) - elapsed;
    return next < count ? static_cast<int32_t>(next) : count;
  };
  float target = targetAt(elapsed);
  int32_t change = changeWithin(elapsed);
  float levelNow = gateLevel;
  for (int32_t i = 0; i < count;) {
    if (i == change) {
      target = targetAt(elapsed + i);
      change = changeWithin(elapsed + i);
    }
    // Up to the next change the level glides until a step leaves it as it is; from then on it
    // stands (the same step again gives the same bits).
    for (; i < change; ++i) {
      const float next = levelNow + glide * (target - levelNow);
      if (std::bit_cast<uint32_t>(next) == std::bit_cast<uint32_t>(levelNow)) break;
      levelNow = next;
      left[i] *= levelNow;
      right[i] *= levelNow;
    }
    for (; i < change; ++i) {
      left[i] *= levelNow;
      right[i] *= levelNow;
    }
  }
  gateLevel = levelNow;
}

}  // namespace fz
