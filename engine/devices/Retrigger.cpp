#include "engine/devices/Retrigger.h"

#include <algorithm>
#include <cmath>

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
  const double start = static_cast<double>(historyStart);
  const double firstSinceTrigger = static_cast<double>(elapsed);
  const HistoryReader reader(history);

  for (int32_t i = 0; i < count; ++i) {
    const double sinceTrigger = firstSinceTrigger + i;
    if (repeatPhase >= repeatLength) {
      repeatPhase = 0.0;
      repeatCount += 1;
      repeatLength = lengthAt(context, sinceTrigger);
      repeatGain = math::pow(decayBase, static_cast<float>(repeatCount));
    }
    // A short fade at both ends of every repeat keeps the splice from clicking.
    const double edge = std::min(0.1 * repeatLength, kLongestEdge);
    double env = 1.0;
    if (repeatPhase < edge) {
      env = repeatPhase / edge;
    } else if (repeatPhase > repeatLength - edge) {
      env = std::max((repeatLength - repeatPhase) / edge, 0.0);
    }
    const float gain = static_cast<float>(env) * repeatGain;
    const StereoSample sample = reader.read(std::min(start + repeatPhase, start + sinceTrigger));
    left[i] = gain * sample.left;
    right[i] = gain * sample.right;
    repeatPhase += 1.0;
  }
}

}  // namespace fz
