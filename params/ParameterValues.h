#pragma once
// The value cells as the plug-in's own writers see them (the library worker and the randomizers):
// plain values read through the table, and writes that store a value the way a host write does
// and then report it to the plug-in's change hook with the plain value of what was stored.

#include <cstdint>
#include <functional>
#include <utility>

#include "params/ParameterTable.h"

namespace fz {

class ParameterValues {
 public:
  using ChangeHook = std::function<void(int32_t index, float plain)>;

  explicit ParameterValues(ParameterTable& table, ChangeHook changed = {})
      : cells(table), changeHook(std::move(changed)) {}

  const ParameterTable& table() const { return cells; }
  float plain(int32_t index) const { return cells.plain(index); }
  float normalized(int32_t index) const { return cells.normalized(index); }

  // Stores clamp(value, 0, 1), then reports the change; nothing happens outside the table.
  void setNormalized(int32_t index, float value);
  // Stores toNormalized(plainValue), then reports the change; nothing happens outside the table.
  void setPlain(int32_t index, float plainValue);

 private:
  void report(int32_t index);

  ParameterTable& cells;
  ChangeHook changeHook;
};

}  // namespace fz
