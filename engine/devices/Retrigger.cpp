#include "engine/devices/Retrigger.h"

#include <algorithm>
#include <cmath>

#include "engine/devices/SpliceFade.h"
#include "math/Exp2.h"
#include "math/Log.h"
#include "math/Pow.h"

namespace fz {
namespace {

constexpr double kShortestRepeat = 32.0;
constexpr double kLongestEdge = 64.0;

}  // namespace

Retrigger::Settings Retrigger::settingsFor(const DeviceContext& context) {
  return {math::log(std::max(stepTime(context, RetriggerSlot::StartSpeed), kShortestRepeat)),
          math::log(std::max(stepTime(context, RetriggerSlot::EndSpeed), kShortestRepeat)),
          stepTime(context, RetriggerSlot::Transition)};
}

double Retrigger::lengthAt(const DeviceContext& context, double t) {
  const Settings& s = settings.get(context, settingsFor);
  const double w = std::min(t / s.transition, 1.0);
  return math::exp(s.logStart + (s.logEnd - s.logStart) * w);
}

void Retrigger::trigger(const DeviceContext& context) {
  repeatPhase = 0.0;
  repeatCount = 0;
  repeatLength = lengthAt(context, 0.0);
}

void Retrigger::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  const HistoryBuffer& history = *context.history;
  const int64_t historyStart = context.historyStart;
  const int64_t elapsed = context.elapsed;
  const float decayBase = 1.0f - 0.7f * deviceParameter(context, RetriggerSlot::Decay);
  float repeatGain = math::pow(decayBase, static_cast<float>(repeatCount));
  const double start = positionAsDouble(historyStart);
  const double firstSinceTrigger = positionAsDouble(elapsed);
  const HistoryReader reader(history);

  // In stretches within one repeat: the phase and the time since the trigger both advance by one
  // sample, so a stretch reads consecutive samples.
  float readLeft[kSubBlock];
  float readRight[kSubBlock];
  for (int32_t i = 0; i < count;) {
    const double sinceTrigger = firstSinceTrigger + i;
    if (repeatPhase >= repeatLength) {
      repeatPhase = 0.0;
      repeatCount += 1;
      repeatLength = lengthAt(context, sinceTrigger);
      repeatGain = math::pow(decayBase, static_cast<float>(repeatCount));
    }
    // Up to the sample at which the phase reaches the repeat's length (phases are whole numbers).
    int32_t n = 1;
    while (i + n < count && repeatPhase + n < repeatLength) ++n;
    // Of the two read positions, the same one stays the earlier through the stretch.
    if (repeatPhase <= sinceTrigger) {
      reader.readRun(start, repeatPhase, n, readLeft, readRight);
    } else {
      reader.readRun(start, sinceTrigger, n, readLeft, readRight);
    }
    // A short fade at both ends of every repeat keeps the splice from clicking.
    const double edge = std::min(0.1 * repeatLength, kLongestEdge);
    for (int32_t k = 0; k < n; ++k) {
      const float gain = static_cast<float>(spliceFade(repeatPhase + k, repeatLength, edge)) * repeatGain;
      left[i + k] = gain * readLeft[k];
      right[i + k] = gain * readRight[k];
    }
    repeatPhase += n;
    i += n;
  }
}

}  // namespace fz
