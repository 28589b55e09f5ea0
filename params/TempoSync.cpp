#include "params/TempoSync.h"

#include <cmath>

#include "math/Exp2.h"
#include "params/DeviceParameters.h"

namespace fz {

int32_t timingSlot(int32_t d) { return d >= 0 && d < kDeviceTypeCount ? kDevices[d].tempo.timingSlot : -1; }

namespace {

double tempoSlope(int32_t d) { return d >= 0 && d < kDeviceTypeCount ? kDevices[d].tempo.slope : TempoRule{}.slope; }

}  // namespace

double tempoExponent(int32_t d, int32_t k, double v) { return -tempoSlope(d) * v - deviceSlot(d, k).tempoOffset; }

double tempoValue(int32_t d, int32_t k, double exponent) {
  return (-exponent - deviceSlot(d, k).tempoOffset) / tempoSlope(d);
}

double syncedBars(double exponent, int32_t timing) {
  double bars = timing == TimingFree ? fz::math::exp2(exponent) : fz::math::exp2(std::round(exponent));
  if (timing == TimingTriplet) bars *= 2.0 / 3.0;
  if (timing == TimingDotted) bars *= 1.5;
  return bars;
}

}  // namespace fz
