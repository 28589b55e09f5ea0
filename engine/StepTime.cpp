#include <cmath>

#include "engine/ChoiceIndex.h"
#include "engine/Module.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

namespace fz {
namespace {

// Device parameter slot of the Timing choice, or -1 for devices without one (they count as "Even").
int32_t timingSlot(int32_t type) {
  switch (type) {
    case DeviceType::TapeStop:
    case DeviceType::Gater:
      return 2;
    case DeviceType::Retrigger:
    case DeviceType::Shuffler:
      return 0;
    case DeviceType::Reverser:
    case DeviceType::Delay:
      return 1;
    default:
      return -1;
  }
}

// Power-of-two offset (in bars) of the time parameter's range.
double timeOffset(int32_t type, int32_t k) {
  switch (type) {
    case DeviceType::TapeStop:
    case DeviceType::Gater:
      return 0.0;
    case DeviceType::Retrigger:
      return k == 3 ? 0.0 : 2.0;  // the Transition spans whole bars, the repeat lengths quarters
    case DeviceType::Delay:
    case DeviceType::Shuffler:
      return 1.0;
    default:
      return 2.0;
  }
}

int32_t timingMode(const DeviceContext& context) {
  const int32_t slot = timingSlot(context.type);
  if (slot < 0) return TimingEven;
  return choiceIndex(deviceParameter(context, slot), TimingFree, TimingDotted);
}

}  // namespace

double stepTime(const DeviceContext& context, int32_t k) {
  const double c = deviceParameter(context, k);
  const double scale = context.type == DeviceType::Gater ? 10.0 : 6.0;
  const double e = -scale * c - timeOffset(context.type, k);
  const int32_t mode = timingMode(context);
  double bars = mode == TimingFree ? std::exp2(e) : std::exp2(std::round(e));
  if (mode == TimingTriplet) bars *= 2.0 / 3.0;
  if (mode == TimingDotted) bars *= 1.5;
  const double samples = bars * context.samplesPerBar;
  return samples > 16.0 ? samples : 16.0;  // also the floor for a length that is not a number
}

float envelopeCoefficient(float x, float sampleRate) {
  return std::exp(-1.0f / (sampleRate * std::pow(10000.0f, x) * 0.0001f));
}

}  // namespace fz
