#include "lv2/HostPorts.h"

#include <algorithm>
#include <bit>
#include <cmath>

using namespace fz;

namespace drel::lv2 {

namespace {

// Read in place of a port that is not connected; never written.
constexpr float kUnconnected = 0.0f;

}  // namespace

HostPorts::HostPorts(const ParameterTable& table) {
  for (int32_t i = 0; i < kParameterCount; ++i) {
    const auto k = static_cast<size_t>(i);
    // Seen as the plug-in's own values: the host starts the ports at the declared defaults, the
    // first factory program's values, and those that differ take effect in the first block.
    seen[k].store(table.contains(i) ? table.descriptor(i).defaultValue : 0.0f, std::memory_order_relaxed);
    isOutput[k] = table.contains(i) && table.descriptor(i).output;
    isTrigger[k] = table.contains(i) && table.descriptor(i).momentary;
    inputs[k] = &kUnconnected;
    if (isOutput[k]) outputIndices.push_back(i);
  }
}

void HostPorts::connect(uint32_t index, float* buffer, perform::PortUnit unit, uint32_t hostPort) {
  if (index >= inputs.size()) return;
  if (isOutput[index]) {
    outputs[index] = buffer;
  } else {
    inputs[index] = buffer != nullptr ? buffer : &kUnconnected;
    units[index] = unit;
    hostPorts[index] = hostPort;
  }
}

void HostPorts::applyChanges(drel::Plugin& plugin) noexcept {
  // A group whose ports all hold the bits last seen, the usual case, costs no branch per port.
  // The same bits are the same value, since what is seen is always finite. A port in other units
  // never holds the bits seen, and its group is looked at port by port.
  for (size_t first = 0; first < inputs.size(); first += kGroupSize) {
    const size_t end = std::min(first + kGroupSize, inputs.size());
    uint32_t differs = 0;
    for (size_t k = first; k < end; ++k) {
      differs |= std::bit_cast<uint32_t>(*inputs[k]) ^ std::bit_cast<uint32_t>(seen[k].load(std::memory_order_relaxed));
    }
    if (differs != 0) applyGroup(plugin, first, end);
  }
}

void HostPorts::applyGroup(drel::Plugin& plugin, size_t first, size_t end) noexcept {
  for (size_t k = first; k < end; ++k) {
    if (inputs[k] == &kUnconnected) continue;
    const float value = perform::plainFromPort(units[k], *inputs[k]);
    const float before = seen[k].load(std::memory_order_relaxed);
    if (holding[k]) {
      if (value == heldValues[k]) continue;
      holding[k] = false;
    }
    if (value == before || !std::isfinite(value)) continue;
    seen[k].store(value, std::memory_order_relaxed);
    const auto index = static_cast<int32_t>(k);
    if (!isTrigger[k]) {
      plugin.setPlain(index, value);
    } else if (before < 0.5f && value >= 0.5f) {
      plugin.setPlain(index, 1.0f);
    }
  }
}

void HostPorts::writeStatus(const ParameterTable& table) const noexcept {
  for (const int32_t index : outputIndices) {
    float* port = outputs[static_cast<size_t>(index)];
    if (port == nullptr) continue;
    if (index == param::step) {
      const float shown = std::round(table.plain(param::step) * static_cast<float>(kPatternLength - 1));
      *port = shown + static_cast<float>(port::kFirstShownStep);
    } else {
      *port = table.plain(index);
    }
  }
}

std::array<float, kParameterCount> HostPorts::seenValues() const {
  std::array<float, kParameterCount> values{};
  for (size_t k = 0; k < values.size(); ++k) values[k] = seen[k].load(std::memory_order_relaxed);
  return values;
}

void HostPorts::restoreSeenValues(const std::array<float, kParameterCount>& values) noexcept {
  for (size_t k = 0; k < values.size(); ++k) {
    if (std::isfinite(values[k])) seen[k].store(values[k], std::memory_order_relaxed);
    hold(k);
  }
}

void HostPorts::hold(size_t k) noexcept {
  heldValues[k] = perform::plainFromPort(units[k], *inputs[k]);
  holding[k] = true;
}

bool HostPorts::nextUpdate(const ParameterTable& table, size_t& cursor, PortUpdate& update) const noexcept {
  for (; cursor < inputs.size(); ++cursor) {
    const size_t k = cursor;
    if (isOutput[k] || isTrigger[k] || inputs[k] == &kUnconnected) continue;
    const float plain = table.plain(static_cast<int32_t>(k));
    if (plain == seen[k].load(std::memory_order_relaxed)) continue;
    update = {static_cast<uint32_t>(k), hostPorts[k], perform::portValue(units[k], plain)};
    ++cursor;
    return true;
  }
  return false;
}

void HostPorts::requested(const PortUpdate& update) noexcept {
  const size_t k = update.index;
  if (k >= inputs.size()) return;
  hold(k);
  // What the port will mean once the host has moved it, so that its move changes nothing.
  seen[k].store(perform::plainFromPort(units[k], update.value), std::memory_order_relaxed);
}
}  // namespace drel::lv2
