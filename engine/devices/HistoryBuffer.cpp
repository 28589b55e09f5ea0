#include <algorithm>
#include <cmath>

#include "engine/devices/HistoryBuffer.h"

namespace fz {

void writeHistoryInRuns(HistoryBuffer& history, const float* left, const float* right, int32_t count) {
  const int64_t length = int64_t{history.mask} + 1;
  int64_t position = history.writePos;
  history.writePos += count;
  // Of more samples than the ring holds only the last ones stay.
  const int64_t skipped = count > length ? count - length : 0;
  position += skipped;
  const auto kept = static_cast<size_t>(count - skipped);
  // In at most two runs: up to the end of the ring, then from its start.
  const auto start = static_cast<size_t>(position & history.mask);
  const size_t first = std::min(kept, static_cast<size_t>(length) - start);
  const auto firstRun = static_cast<int32_t>(first);
  copyStereo(left + skipped, right + skipped, history.left.data() + start, history.right.data() + start, firstRun);
  copyStereo(left + skipped + first, right + skipped + first, history.left.data(), history.right.data(),
             static_cast<int32_t>(kept) - firstRun);
}

int32_t ringLength(double samples) {
  const double whole = std::floor(samples);
  int32_t length = 1;
  while (length < whole && length < (1 << 30)) length <<= 1;
  return length;
}

}  // namespace fz
