#include "engine/devices/Shuffler.h"

#include <algorithm>
#include <cmath>

#include "engine/devices/Random.h"
#include "engine/devices/SpliceFade.h"
#include "params/ChoiceIndex.h"
#include "params/DeviceParameters.h"

namespace fz {

namespace {

constexpr double kMinimumSliceLength = 64.0;
constexpr double kMaximumFade = 96.0;

}  // namespace

void Shuffler::trigger(const DeviceContext& /*context*/) {
  // The first processed sample starts a new slice, and that slice cannot be a repeat.
  slicePos = 0.0;
  sliceLength = 0.0;
  previousStart = 0.0;
}

void Shuffler::newSlice(const DeviceContext& context, double realPos, double size) {
  uint32_t& generator = *context.generator;
  const double minTime = std::max(stepTime(context, ShufflerSlot::MinTime), kMinimumSliceLength);
  const double maxTime = std::max(stepTime(context, ShufflerSlot::MaxTime), kMinimumSliceLength);
  const double shorter = std::min(minTime, maxTime);
  const double longer = std::max(minTime, maxTime);

  double length = shorter + (longer - shorter) * unitRandom(generator);
  if (choiceIndex(deviceParameter(context, ShufflerSlot::Timing), TimingFree, TimingDotted) != TimingFree) {
    // Synced timing: a whole multiple of the shorter time.
    length = std::max(shorter * std::round(length / shorter), shorter);
  }
  sliceLength = length;
  reversed = false;

  const bool repeat = unitRandom(generator) < deviceParameter(context, ShufflerSlot::Repeat) && previousStart > 0.0;
  double start = realPos;
  if (repeat) {
    start = previousStart;
  } else if (unitRandom(generator) < deviceParameter(context, ShufflerSlot::Shuffle)) {
    // A slice that ended at least its own length ago, up to two bars times Range further back.
    const double range = deviceParameter(context, ShufflerSlot::Range);
    const double span =
        std::max(std::min(2.0 * range * context.samplesPerBar + length, size - length - kMinimumSliceLength), 0.0);
    start = realPos - length - unitRandom(generator) * span;
  }
  if (unitRandom(generator) < deviceParameter(context, ShufflerSlot::Reverse)) reversed = true;

  sliceStart = start;
  previousStart = start;
  slicePos = 0.0;
}

void Shuffler::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  const HistoryBuffer& history = *context.history;
  const int64_t historyStart = context.historyStart;
  const int64_t elapsed = context.elapsed;
  const double size = static_cast<double>(history.mask) + 1.0;
  const double firstPos = positionAsDouble(historyStart + elapsed);
  const HistoryReader reader(history);

  double start = sliceStart;
  double position = slicePos;
  double length = sliceLength;
  bool backwards = reversed;
  // In stretches within one slice, whose positions advance by one sample each.
  float readLeft[kSubBlock];
  float readRight[kSubBlock];
  for (int32_t i = 0; i < count;) {
    const double realPos = firstPos + i;
    if (position >= length) [[unlikely]] {
      newSlice(context, realPos, size);
      start = sliceStart;
      position = slicePos;
      length = sliceLength;
      backwards = reversed;
    }
    int32_t n = 1;
    while (i + n < count && !(position + n >= length)) ++n;  // positions are whole numbers

    // Never read ahead of the input. Forwards, the reads and the input both advance by one
    // sample: when the two ends of the stretch are exactly n - 1 samples apart, so are all its
    // reads, and none is held at the input.
    const double first = start + position;
    const double last = start + (position + (n - 1));
    if (!backwards && first >= double(kSubBlock) && first <= realPos && last - first == n - 1) {
      reader.readRun(start, position, n, readLeft, readRight);
    } else {
      for (int32_t k = 0; k < n; ++k) {
        const double p = position + k;
        const double pos = backwards ? start + length - 1.0 - p : start + p;
        const StereoSample sample = reader.read(std::min(pos, realPos + k));
        readLeft[k] = sample.left;
        readRight[k] = sample.right;
      }
    }

    // Short fades at both ends of the slice avoid clicks at the cuts.
    const double edge = std::min(0.1 * length, kMaximumFade);
    for (int32_t k = 0; k < n; ++k) {
      const auto gain = static_cast<float>(spliceFade(position + k, length, edge));
      left[i + k] = gain * readLeft[k];
      right[i + k] = gain * readRight[k];
    }
    position += n;
    i += n;
  }
  slicePos = position;
}

}  // namespace fz
