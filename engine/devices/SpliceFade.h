#pragma once
// The short fades at both ends of a spliced piece (a repeat, a slice), which keep the cuts from
// clicking.

#include <algorithm>

namespace fz {

// The gain at a position of a piece of the given length: rising over its first edge samples,
// falling over its last ones, 1 between.
inline double spliceFade(double position, double length, double edge) {
  if (position < edge) return position / edge;
  if (position > length - edge) return std::max((length - position) / edge, 0.0);
  return 1.0;
}

}  // namespace fz
