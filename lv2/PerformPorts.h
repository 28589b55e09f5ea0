#pragma once
// The ports of Frizzet Perform, the second plug-in of the bundle: the controls a player reaches
// for (the master, the sequencer, the library, the randomizers, the mutes and each device's mix)
// in the units their value texts show, then the status values and the full edition's audio,
// atom, bypass and tempo ports. Everything else lives in the state, the presets and the library.
// Each Perform port stands for a port of the full edition, so both run the same instance code
// and keep the same state.

#include <array>
#include <cmath>
#include <cstdint>

#include "lv2/PortLayout.h"
#include "params/DeviceUnits.h"
#include "params/ParameterLayout.h"

namespace drel::lv2::perform {

// How a port's value becomes the parameter's plain value.
enum class PortUnit : uint8_t {
  Plain,          // the plain value itself: toggles, choices, counts, the bank
  Percent,        // 0..100 %
  DoublePercent,  // 0..200 %, the volumes
  SignedPercent,  // -100..+100 around the middle, the pan
};

inline float plainFromPort(PortUnit unit, float value) {
  switch (unit) {
    case PortUnit::Percent: return fz::percentValue(value);
    case PortUnit::DoublePercent: return fz::doublePercentValue(value);
    case PortUnit::SignedPercent: return fz::signedPercentValue(value);
    case PortUnit::Plain: break;
  }
  return value;
}

inline float portFromPlain(PortUnit unit, float plain) {
  switch (unit) {
    case PortUnit::Percent: return fz::percentOf(plain);
    case PortUnit::DoublePercent: return fz::doublePercentOf(plain);
    case PortUnit::SignedPercent: return fz::signedPercentOf(plain);
    case PortUnit::Plain: break;
  }
  return plain;
}

// The port value that stands for a plain value: the one nearest the unit's formula whose plain
// value is exactly that, so a port at its declared default or a preset's value changes nothing.
inline float portValue(PortUnit unit, float plain) {
  const float nearest = portFromPlain(unit, plain);
  // A few steps of the float grid either way find one for the units' formulas.
  constexpr int kSteps = 8;
  float below = nearest;
  float above = nearest;
  for (int step = 0; step <= kSteps; ++step) {
    if (plainFromPort(unit, above) == plain) return above;
    if (plainFromPort(unit, below) == plain) return below;
    above = std::nextafter(above, INFINITY);
    below = std::nextafter(below, -INFINITY);
  }
  return nearest;
}

struct PerformPort {
  uint32_t fullPort;  // the full edition's port it stands for
  PortUnit unit = PortUnit::Plain;
};

constexpr int32_t kPerformParameterCount =
    16 + fz::kDeviceTypeCount + fz::kEffectDeviceCount + (fz::param::active - fz::param::loaded + 1);
constexpr int32_t kPerformPortCount = kPerformParameterCount + int32_t{std::size(port::kFixedPorts)};

inline constexpr std::array<PerformPort, kPerformPortCount> kPorts = [] {
  std::array<PerformPort, kPerformPortCount> ports{};
  size_t n = 0;
  const auto add = [&ports, &n](int32_t index, PortUnit unit) { ports[n++] = {static_cast<uint32_t>(index), unit}; };
  add(fz::param::volume, PortUnit::DoublePercent);
  add(fz::param::mix, PortUnit::Percent);
  add(fz::param::pan, PortUnit::SignedPercent);
  add(fz::param::softClip, PortUnit::Plain);
  add(fz::param::trigger, PortUnit::Plain);
  add(fz::param::beats, PortUnit::Plain);
  add(fz::param::divisions, PortUnit::Plain);
  add(fz::param::swing, PortUnit::Percent);
  add(fz::param::loop, PortUnit::Plain);
  add(fz::param::seed, PortUnit::Plain);
  add(fz::param::bank, PortUnit::Plain);
  add(fz::param::program, PortUnit::Plain);
  for (int32_t index = fz::param::randScene; index <= fz::param::clear; ++index) add(index, PortUnit::Plain);
  for (int32_t t = 0; t < fz::kDeviceTypeCount; ++t) add(fz::muteIndex(t), PortUnit::Plain);
  for (int32_t d = 1; d <= fz::kEffectDeviceCount; ++d) add(fz::deviceBlockIndex(d, fz::block::mix), PortUnit::Percent);
  for (int32_t index = fz::param::loaded; index <= fz::param::active; ++index) add(index, PortUnit::Plain);
  for (const port::FixedPort& fixed : port::kFixedPorts) ports[n++] = {fixed.index, PortUnit::Plain};
  return ports;
}();

}  // namespace drel::lv2::perform
