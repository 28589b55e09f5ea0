#include <cmath>

#include "engine/devices/Module.h"
#include "params/ChoiceIndex.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "params/TempoSync.h"

namespace fz {
namespace {

int32_t timingMode(const DeviceContext& context) {
  const int32_t slot = timingSlot(context.type);
  if (slot < 0) return TimingEven;
  return choiceIndex(deviceParameter(context, slot), TimingFree, TimingDotted);
}

}  // namespace

double stepTime(const DeviceContext& context, int32_t k) {
  const double c = deviceParameter(context, k);
  const double e = -tempoSlope(context.type) * c - tempoOffset(context.type, k);
  const double samples = syncedBars(e, timingMode(context)) * context.samplesPerBar;
  return samples > 16.0 ? samples : 16.0;  // also the floor for a length that is not a number
}

float envelopeCoefficient(float x, float sampleRate) {
  return std::exp(-1.0f / (sampleRate * std::pow(10000.0f, x) * 0.0001f));
}

}  // namespace fz
