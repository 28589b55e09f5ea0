#include "engine/devices/Reverser.h"

#include <algorithm>

namespace fz {
namespace {

constexpr double kShortestBounce = 64.0;

}  // namespace

void Reverser::trigger(const DeviceContext&) {
  offset = 0.0;
  direction = 1;
}

Reverser::Settings Reverser::settingsFor(const DeviceContext& context) {
  const double time = stepTime(context, ReverserSlot::Time);
  const double pointA = deviceParameter(context, ReverserSlot::PointA);
  const double pointB = deviceParameter(context, ReverserSlot::PointB);
  const double lo = time * std::min(pointA, pointB);
  double hi = time * std::max(pointA, pointB);
  if (hi - lo < kShortestBounce) hi = lo + kShortestBounce;
  return {lo, hi};
}

void Reverser::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  const HistoryBuffer& history = *context.history;
  const int64_t historyStart = context.historyStart;
  const int64_t elapsed = context.elapsed;
  const Settings& s = settings.get(context, settingsFor);
  const double lo = s.lo;
  const double hi = s.hi;
  const double start = positionAsDouble(historyStart);
  const double firstElapsed = positionAsDouble(elapsed);
  const HistoryReader reader(history);

  // The positions first (the offset carries from sample to sample), then the reads.
  double positions[kSubBlock];
  for (int32_t i = 0; i < count; ++i) {
    positions[i] = start + std::min(offset, firstElapsed + i);
    offset += static_cast<double>(direction);
    if (direction > 0 && offset >= hi) {
      direction = -1;
    } else if (direction < 0 && offset <= lo) {
      direction = 1;
    }
  }
  reader.readPositions(positions, count, left, right);
}

}  // namespace fz
