#pragma once
// The host owns the control ports, the plug-in its values: a port takes effect only when its value
// changes, so a library load or a randomizer changes the plug-in's own values without the host's
// ports writing them back. The values last seen on the ports are kept (and saved with the state):
// a port still at its saved value leaves the restored value alone, a port the host moved wins.
// A port that still holds what it held when the state came is not taken as moved either: a host
// restoring a state of the other plug-in of the bundle sets only the ports of the same symbol.
// Triggers fire when their port rises to on; other values are clamped and rounded as the
// parameter's mapping does. A port in other units than the plain value's (Frizzet Perform's) is
// seen as the plain value it stands for, so the values seen mean the same in both plug-ins.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lv2/PerformPorts.h"
#include "lv2/PortLayout.h"
#include "params/ParameterLayout.h"
#include "plugin/Plugin.h"

namespace drel::lv2 {

class HostPorts {
 public:
  explicit HostPorts(const fz::ParameterTable& table);

  // The host connects a parameter's port (null: not connected), whose values are in `unit`.
  void connect(uint32_t index, float* buffer, perform::PortUnit unit = perform::PortUnit::Plain);

  // Audio thread: applies the values of the input ports that changed since they were last seen.
  void applyChanges(drel::Plugin& plugin) noexcept;
  // Audio thread: writes the output parameters' values into their ports.
  void writeStatus(const fz::ParameterTable& table) const noexcept;

  // The values last seen, as saved; any thread.
  std::array<float, fz::kParameterCount> seenValues() const;
  // Takes saved values as seen (a restored state), on the audio thread or while no block runs.
  void restoreSeenValues(const std::array<float, fz::kParameterCount>& values) noexcept;

 private:
  // Ports looked at together for a change, then one by one when one of them changed.
  static constexpr size_t kGroupSize = 32;

  void applyGroup(drel::Plugin& plugin, size_t first, size_t end) noexcept;

  // Every entry points somewhere: an input the host left unconnected, and each status output,
  // reads a constant of its own, so the scan needs no test for null.
  std::array<const float*, fz::kParameterCount> inputs{};
  std::array<float*, fz::kParameterCount> outputs{};
  std::array<std::atomic<float>, fz::kParameterCount> seen{};
  std::array<bool, fz::kParameterCount> isOutput{};
  std::array<bool, fz::kParameterCount> isTrigger{};
  // The output parameters, in index order.
  std::vector<int32_t> outputIndices;
  std::array<perform::PortUnit, fz::kParameterCount> units{};
  // What each port held when a state was restored, until the port first moves from it.
  std::array<float, fz::kParameterCount> atRestore{};
  std::array<bool, fz::kParameterCount> heldSinceRestore{};
};

}  // namespace drel::lv2
