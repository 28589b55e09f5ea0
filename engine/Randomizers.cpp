#include "engine/Randomizers.h"

#include <algorithm>
#include <cmath>

#include "engine/devices/Random.h"
#include "params/ChoiceIndex.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

namespace fz {

namespace {

// The Randomizer row's fixed share when a random pattern picks a row by weight.
constexpr float kRandomizerWeight = 0.35f;
// Share of filters that a randomized device leaves off.
constexpr float kFilterOffShare = 0.6f;
// A randomized device is always at least this wet.
constexpr float kMinimumRandomMix = 0.6f;
constexpr float kRestShare = 0.3f;
constexpr float kDeviceRestShare = 0.62f;
constexpr float kMoveShare = 0.25f;
constexpr uint32_t kSeedRange = 1000000;

// The steps every pattern operation works on: Beats times Divisions, at most one row.
int32_t patternLength(const ParameterValues& values) {
  const float beats = std::round(values.plain(param::beats));
  const float divisions = std::round(values.plain(param::divisions));
  return static_cast<int32_t>(std::min(beats * divisions, static_cast<float>(kPatternLength)));
}

int32_t stepValue(const ParameterValues& values, int32_t device, int32_t s) {
  return static_cast<int32_t>(std::round(values.plain(stepIndex(device, s))));
}

void setStep(ParameterValues& values, int32_t device, int32_t s, StepValue value) {
  values.setPlain(stepIndex(device, s), static_cast<float>(value));
}

void clearRow(ParameterValues& values, int32_t device) {
  for (int32_t s = 0; s < kPatternLength; ++s) setStep(values, device, s, StepOff);
}

// A note: Start at pos, then up to holds Hold steps that stay within the pattern.
void writeNote(ParameterValues& values, int32_t device, int32_t pos, int32_t holds, int32_t total) {
  setStep(values, device, pos, StepStart);
  const int32_t length = std::min(holds, total - pos - 1);
  for (int32_t h = 1; h <= length; ++h) setStep(values, device, pos + h, StepHold);
}

// The row a weight draw lands on: the Randomizer for the first 0.35 of the sum, then each
// effect device for its Weight.
int32_t rowForDraw(const float* weights, float sum, float u) {
  float r = sum * u - kRandomizerWeight;
  if (r <= 0.0f) return DeviceType::Randomizer;
  for (int32_t d = 1; d < kEffectDeviceCount; ++d) {
    r -= weights[d];
    if (r <= 0.0f) return d;
  }
  return kEffectDeviceCount;
}

void randomizeFilter(ParameterValues& values, uint32_t& random, int32_t index) {
  if (unitRandom(random) < kFilterOffShare) {
    values.setPlain(index, 0.0f);
  } else {
    values.setPlain(index, std::trunc(4.0f * unitRandom(random)) + 1.0f);
  }
}

void randomizeChoice(ParameterValues& values, uint32_t& random, int32_t index, int32_t choices, float amount) {
  const float n = static_cast<float>(choices);
  if (amount >= 1.0f) {
    values.setPlain(index, std::trunc(unitRandom(random) * n));
  } else if (unitRandom(random) < amount) {
    values.setPlain(index, std::trunc(unitRandom(random) * n));
  }
}

void randomizeContinuous(ParameterValues& values, uint32_t& random, int32_t index, bool isMix, float amount) {
  const float v = values.plain(index);
  const float u1 = unitRandom(random);
  if (amount < 1.0f) {
    values.setPlain(index, std::clamp(v + (2.0f * u1 - 1.0f) * amount, 0.0f, 1.0f));
  } else if (isMix) {
    values.setPlain(index, kMinimumRandomMix + (1.0f - kMinimumRandomMix) * unitRandom(random));
  } else {
    values.setPlain(index, u1);
  }
}

}  // namespace

void randomizeDeviceSettings(ParameterValues& values, uint32_t& random, float amount) {
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
    for (int32_t c = 0; c < kDeviceBlockSize; ++c) {
      const int32_t index = deviceBlockIndex(d, c);
      if (c == block::pan || c == block::volume) continue;
      if (c == block::filter) {
        if (amount >= 1.0f) randomizeFilter(values, random, index);
        continue;
      }
      if (c >= block::firstSlot) {
        const int32_t k = c - block::firstSlot;
        if (deviceParameterName(d, k)[0] == '\0') continue;
        const int32_t choices = deviceChoiceCount(d, k);
        if (choices > 0) {
          randomizeChoice(values, random, index, choices, amount);
          continue;
        }
      }
      randomizeContinuous(values, random, index, c == block::mix, amount);
    }
  }
}

void randomPattern(ParameterValues& values, uint32_t& random) {
  clearPatterns(values);
  float weights[kDeviceTypeCount] = {};
  float sum = kRandomizerWeight;
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
    weights[d] = values.plain(deviceBlockIndex(d, block::weight));
    sum += weights[d];
  }
  const int32_t total = patternLength(values);
  int32_t pos = 0;
  while (pos < total) {
    const float u1 = unitRandom(random);
    const float u2 = unitRandom(random);
    if (u1 < kRestShare) {
      pos += static_cast<int32_t>(std::trunc(2.0f * u2)) + 1;
      continue;
    }
    const int32_t row = rowForDraw(weights, sum, u2);
    const float u3 = unitRandom(random);
    const float u4 = unitRandom(random);
    const int32_t holds = static_cast<int32_t>(std::trunc(6.0f * u3 * u4));
    writeNote(values, row, pos, holds, total);
    pos += holds + 1;
  }
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) normalizePatternRow(values, t);
}

void mutatePattern(ParameterValues& values, uint32_t& random) {
  const int32_t total = patternLength(values);
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    for (int32_t s = 0; s < total; ++s) {
      if (stepValue(values, t, s) != StepStart) continue;
      if (!(unitRandom(random) < kMoveShare)) continue;
      const bool earlier = unitRandom(random) < 0.5f;
      const int32_t target = earlier ? s - 1 : s + 1;
      if (target < 0 || target >= total || stepValue(values, t, target) != StepOff) continue;
      setStep(values, t, target, StepStart);
      // Earlier: the note starts a step sooner and lasts a step longer. Later: it starts a step
      // later, and the moved start is not looked at again.
      setStep(values, t, s, earlier ? StepHold : StepOff);
      if (!earlier) ++s;
    }
  }
}

void devicePattern(ParameterValues& values, uint32_t& random, int32_t device) {
  if (device < 0 || device >= kDeviceTypeCount) return;
  clearRow(values, device);
  const int32_t total = patternLength(values);
  int32_t pos = 0;
  while (pos < total) {
    if (unitRandom(random) < kDeviceRestShare) {
      pos += 1;
      continue;
    }
    const int32_t holds = static_cast<int32_t>(std::trunc(4.0f * unitRandom(random)));
    writeNote(values, device, pos, holds, total);
    pos += holds + 2;  // the note and one step of rest
  }
  normalizePatternRow(values, device);
}

void normalizePatternRow(ParameterValues& values, int32_t device) {
  int32_t previous = StepOff;
  for (int32_t s = 0; s < kPatternLength; ++s) {
    const int32_t v = stepValue(values, device, s);
    if (previous == StepOff && v == StepStart) setStep(values, device, s, StepHold);
    previous = v;
  }
}

void randomScene(ParameterValues& values, uint32_t& random) {
  randomizeDeviceSettings(values, random, 1.0f);
  randomPattern(values, random);
  values.setPlain(param::seed, static_cast<float>(nextRandom(random) % kSeedRange));
  values.setPlain(param::randScene, 0.0f);
}

void clearPatterns(ParameterValues& values) {
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) clearRow(values, t);
}

}  // namespace fz
