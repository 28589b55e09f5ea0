#include "engine/devices/TapeStop.h"
#include <algorithm>

#include "params/ChoiceIndex.h"

namespace fz {
namespace {

int32_t playMode(const DeviceContext& context) {
  return choiceIndex(deviceParameter(context, TapeStopSlot::PlayMode), TapeStop::StopStart, TapeStop::Start);
}

bool startsAtStandstill(int32_t mode) { return mode == TapeStop::StartStop || mode == TapeStop::Start; }

}  // namespace

void TapeStop::trigger(const DeviceContext& context) {
  const bool fromStandstill = startsAtStandstill(playMode(context));
  readPos = static_cast<double>(context.historyStart);
  speed = fromStandstill ? 0.0f : 1.0f;
  tapeState = fromStandstill ? SpeedingUp : SlowingDown;
}

TapeStop::Settings TapeStop::settingsFor(const DeviceContext& context) {
  return {static_cast<float>(1.0 / stepTime(context, TapeStopSlot::SlowDown)),
          static_cast<float>(1.0 / stepTime(context, TapeStopSlot::SpeedUp))};
}

void TapeStop::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  const HistoryBuffer& history = *context.history;
  const int64_t historyStart = context.historyStart;
  const int64_t elapsed = context.elapsed;
  const int32_t mode = playMode(context);
  const Settings& s = settings.get(context, settingsFor);
  const float decrement = s.decrement;
  const float increment = s.increment;
  // "Stop" and "Start" end in their final state; the other two modes turn around.
  const bool oneWay = mode == Stop || mode == Start;
  const int32_t afterStop = oneWay ? Stopped : SpeedingUp;
  const int32_t afterStart = oneWay ? FullSpeed : SlowingDown;
  const double now = positionAsDouble(historyStart + elapsed);
  const HistoryReader reader(history);
  // The read position never falls, so once it is where reads need no checks, it stays there.
  const bool unchecked = readPos >= reader.uncheckedFrom();

  for (int32_t i = 0; i < count; ++i) {
    if (tapeState == SpeedingUp) {
      speed += increment;
      if (speed >= 1.0f) {
        speed = 1.0f;
        tapeState = afterStart;
      }
    } else if (tapeState == SlowingDown) {
      speed -= decrement;
      if (speed <= 0.0f) {
        speed = 0.0f;
        tapeState = afterStop;
      }
    }
    readPos = std::min(readPos + speed, now + i);
    // The sound fades out over the last third of a slowdown and in over the first third of a start.
    const float gain = std::min(3.0f * speed, 1.0f);
    const StereoSample sample =
        unchecked && readPos < reader.newest() ? reader.readWithin(readPos) : reader.read(readPos);
    left[i] = gain * sample.left;
    right[i] = gain * sample.right;
  }
}

}  // namespace fz
