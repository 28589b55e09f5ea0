#include "params/TempoSync.h"

#include <cmath>

#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

namespace {

constexpr TempoSlot kTempoSlots[] = {
    {DeviceType::TapeStop, slotNumber(TapeStopSlot::SlowDown), 0.0},
    {DeviceType::TapeStop, slotNumber(TapeStopSlot::SpeedUp), 0.0},
    {DeviceType::Retrigger, slotNumber(RetriggerSlot::StartSpeed), 2.0},
    {DeviceType::Retrigger, slotNumber(RetriggerSlot::EndSpeed), 2.0},
    {DeviceType::Retrigger, slotNumber(RetriggerSlot::Transition), 0.0},  // whole bars
    {DeviceType::Reverser, slotNumber(ReverserSlot::Time), 2.0},
    {DeviceType::Gater, slotNumber(GaterSlot::StepTime), 0.0},
    {DeviceType::Delay, slotNumber(DelaySlot::Time), 1.0},
    {DeviceType::Shuffler, slotNumber(ShufflerSlot::MinTime), 1.0},
    {DeviceType::Shuffler, slotNumber(ShufflerSlot::MaxTime), 1.0},
};

}  // namespace

const TempoSlot* findTempoSlot(int32_t d, int32_t k) {
  for (const TempoSlot& tempo : kTempoSlots) {
    if (tempo.device == d && tempo.slot == k) return &tempo;
  }
  return nullptr;
}

int32_t timingSlot(int32_t d) {
  switch (d) {
    case DeviceType::TapeStop: return slotNumber(TapeStopSlot::Timing);
    case DeviceType::Retrigger: return slotNumber(RetriggerSlot::Timing);
    case DeviceType::Reverser: return slotNumber(ReverserSlot::Timing);
    case DeviceType::Gater: return slotNumber(GaterSlot::Timing);
    case DeviceType::Delay: return slotNumber(DelaySlot::Timing);
    case DeviceType::Shuffler: return slotNumber(ShufflerSlot::Timing);
    default: return -1;
  }
}

double tempoSlope(int32_t d) { return d == DeviceType::Gater ? 10.0 : 6.0; }

double tempoOffset(int32_t d, int32_t k) {
  if (const TempoSlot* tempo = findTempoSlot(d, k)) return tempo->offset;
  switch (d) {
    case DeviceType::TapeStop:
    case DeviceType::Gater: return 0.0;
    case DeviceType::Delay:
    case DeviceType::Shuffler: return 1.0;
    default: return 2.0;
  }
}

double syncedBars(double exponent, int32_t timing) {
  double bars = timing == TimingFree ? std::exp2(exponent) : std::exp2(std::round(exponent));
  if (timing == TimingTriplet) bars *= 2.0 / 3.0;
  if (timing == TimingDotted) bars *= 1.5;
  return bars;
}
