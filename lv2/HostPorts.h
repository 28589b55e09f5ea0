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
// Where the host lets the plug-in ask it to move its ports, the ports that no longer show the
// plug-in's values are found here, a few at a time; a port asked to move holds its old value
// without effect until the host moves it, so a host that moves it late, or never, undoes nothing.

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

  // The host connects a parameter's port (null: not connected), whose values are in `unit` and
  // whose index is `hostPort` among the host's ports of the plug-in.
  void connect(uint32_t index, float* buffer, perform::PortUnit unit, uint32_t hostPort);

  // Audio thread: applies the values of the input ports that changed since they were last seen.
  void applyChanges(drel::Plugin& plugin) noexcept;
  // Audio thread: writes the output parameters' values into their ports.
  void writeStatus(const fz::ParameterTable& table) const noexcept;

  // The values last seen, as saved; any thread.
  std::array<float, fz::kParameterCount> seenValues() const;
  // Takes saved values as seen (a restored state), on the audio thread or while no block runs.
  void restoreSeenValues(const std::array<float, fz::kParameterCount>& values) noexcept;

  // An input port to move to the plug-in's value, in the port's own units.
  struct PortUpdate {
    uint32_t index;     // the parameter
    uint32_t hostPort;  // the host's index of its port
    float value;
  };
  // Audio thread: the first connected input port from `cursor` on (triggers left out) whose value
  // seen is not the plug-in's value; `cursor` moves past it. False when there is none.
  bool nextUpdate(const fz::ParameterTable& table, size_t& cursor, PortUpdate& update) const noexcept;
  // Audio thread: the host took the request; the port now stands for the value asked for.
  void requested(const PortUpdate& update) noexcept;

 private:
  // Ports looked at together for a change, then one by one when one of them changed.
  static constexpr size_t kGroupSize = 32;

  void applyGroup(drel::Plugin& plugin, size_t first, size_t end) noexcept;
  // The port's value now is taken as unmoved until it changes.
  void hold(size_t k) noexcept;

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
  std::array<uint32_t, fz::kParameterCount> hostPorts{};
  // What each port held when a state was restored or the port was asked to move, until the port
  // first moves from it.
  std::array<float, fz::kParameterCount> heldValues{};
  std::array<bool, fz::kParameterCount> holding{};
};

}  // namespace drel::lv2
