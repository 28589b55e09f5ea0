#include "engine/devices/Gater.h"

#include <algorithm>
#include <cmath>

#include "params/DeviceUnits.h"

namespace fz {

void Gater::trigger(const DeviceContext& /*context*/) {
  // A new step starts at the first level without a glide.
  gateLevel = gateSteps != nullptr ? gateSteps[0] : 1.0f;
}

Gater::Settings Gater::settingsFor(const DeviceContext& context) {
  Settings s{};
  s.stepLength = stepTime(context, GaterSlot::StepTime);
  s.stepCount = gateStepCount(deviceParameter(context, GaterSlot::Steps));
  // The glide time is a fraction of the gate step, at least 0.5 ms.
  const float smoothing = deviceParameter(context, GaterSlot::Smoothing);
  const float tau = std::max(smoothing * static_cast<float>(s.stepLength) / context.sampleRate, 0.0005f);
  s.glide = 1.0f - std::exp(-1.0f / (context.sampleRate * tau));
  return s;
}

void Gater::process(float* left, float* right, int32_t count, const DeviceContext& context,
                    const HistoryBuffer& /*history*/) {
  const Settings& s = settings.get(context, settingsFor);
  const double stepLength = s.stepLength;
  const int32_t stepCount = s.stepCount;
  const float glide = s.glide;

  const float* steps = gateSteps;
  float levelNow = gateLevel;
  for (int32_t i = 0; i < count; ++i) {
    // The pattern is aligned to the trigger: gate step 0 begins at the step that started the device.
    const auto index = static_cast<int64_t>(static_cast<double>(elapsed + i) / stepLength);
    const float target = steps != nullptr ? steps[index % stepCount] : 1.0f;
    levelNow += glide * (target - levelNow);
    left[i] *= levelNow;
    right[i] *= levelNow;
  }
  gateLevel = levelNow;
}

}  // namespace fz
