#pragma once
// What the value texts show of a preset library: the names of its banks and of their programs,
// and the one rule that turns the Bank parameter's value into a bank of the list.

#include <cstdint>
#include <string>
#include <vector>

namespace fz {

class LibraryNames {
 public:
  virtual ~LibraryNames() = default;
  virtual int32_t bankCount() const = 0;
  virtual const std::string& bankName(int32_t position) const = 0;
  virtual const std::vector<std::string>& programNames(int32_t position) const = 0;
};

// The bank at nearest(v * (count - 1)), computed in 32-bit floating point and limited to the
// list; -1 when there are no banks.
int32_t bankPosition(int32_t bankCount, float v);

}  // namespace fz
