#include "plugin/Bypass.h"

#include <algorithm>
#include <cmath>

namespace drel {

void Bypass::setSampleRate(double sampleRate) {
  const double frames = std::max(1.0, std::round(sampleRate * kBypassFadeSeconds));
  step = static_cast<float>(1.0 / frames);
}

void Bypass::mix(float* const outputs[2], const float* const dry[2], int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) {
    if (gain < target) {
      gain = std::min(target, gain + step);
    } else if (gain > target) {
      gain = std::max(target, gain - step);
    }
    for (int32_t channel = 0; channel < 2; ++channel) {
      float* out = outputs[channel];
      if (out == nullptr) continue;
      const float wet = out[i];
      out[i] = dry[channel][i] + gain * (wet - dry[channel][i]);
    }
  }
}

}  // namespace drel
