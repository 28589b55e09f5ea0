#include <cmath>

#include "engine/devices/Module.h"
#include "math/Exp2.h"
#include "params/DeviceUnits.h"
#include "params/TempoSync.h"

namespace fz {

double stepTime(const DeviceContext& context, int32_t k) {
  const double c = deviceParameter(context, k);
  const int32_t timing = deviceTiming(context.type, [&](int32_t slot) { return deviceParameter(context, slot); });
  const double samples = syncedBars(tempoExponent(context.type, k, c), timing) * context.samplesPerBar;
  return samples > 16.0 ? samples : 16.0;  // also the floor for a length that is not a number
}

float envelopeCoefficient(float x, float sampleRate) { return math::exp(-1.0f / envelopeSamples(x, sampleRate)); }

}  // namespace fz
