#pragma once
// Drives one device through a slot of its own with the engine's own steps (writeHistory, then the
// slot's start and play): each sub-block is written into the device's history before the device
// is called, the device starts at the first sub-block, and elapsed advances by the sub-block
// length after every call.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/DeviceSlot.h"
#include "engine/devices/Module.h"

namespace fz::testing {

// The input signal as a function of the absolute history position.
using Signal = std::function<StereoSample(int64_t position)>;

struct Rendered {
  std::vector<float> left;
  std::vector<float> right;
};

class DeviceRig {
 public:
  DeviceRig(int32_t type, int32_t historyLength, float sampleRate = 48000.0f, double samplesPerBar = 96000.0)
      : generator(1) {
    slot.history.left.assign(static_cast<size_t>(historyLength), 0.0f);
    slot.history.right.assign(static_cast<size_t>(historyLength), 0.0f);
    slot.history.mask = historyLength - 1;
    context.sampleRate = sampleRate;
    context.samplesPerBar = samplesPerBar;
    context.type = type;
    bind();
  }
  // A copy points its context at its own parameters and generator.
  DeviceRig(const DeviceRig& other)
      : parameters(other.parameters), generator(other.generator), slot(other.slot), context(other.context) {
    bind();
  }
  DeviceRig& operator=(const DeviceRig& other) {
    parameters = other.parameters;
    generator = other.generator;
    slot = other.slot;
    context = other.context;
    bind();
    return *this;
  }

  void setDeviceParameter(int32_t k, float value) { parameters[static_cast<size_t>(block::firstSlot + k)] = value; }
  template <typename Slot, typename = std::enable_if_t<std::is_enum_v<Slot>>>
  void setDeviceParameter(Slot which, float value) {
    setDeviceParameter(slotNumber(which), value);
  }

  // Writes the signal before the trigger into the history without calling the device.
  void prefill(const Signal& input, int64_t frames) {
    for (int64_t n = 0; n < frames; ++n) write(input(slot.history.writePos));
  }

  // Triggers the device at the first sub-block and renders frames samples in sub-blocks of
  // blockSize. afterBlock, when given, sees the device after each call.
  Rendered render(Module& device, const Signal& input, int64_t frames, int32_t blockSize = 32,
                  const std::function<void()>& afterBlock = {}) {
    Rendered out;
    out.left.reserve(static_cast<size_t>(frames));
    out.right.reserve(static_cast<size_t>(frames));
    slot.hold(device);
    std::vector<float> left(static_cast<size_t>(blockSize));
    std::vector<float> right(static_cast<size_t>(blockSize));
    for (int64_t o = 0; o < frames; o += blockSize) {
      const auto count = static_cast<int32_t>(std::min<int64_t>(blockSize, frames - o));
      for (int32_t i = 0; i < count; ++i) {
        const StereoSample x = input(slot.history.writePos + i);
        left[static_cast<size_t>(i)] = x.left;
        right[static_cast<size_t>(i)] = x.right;
      }
      writeHistory(slot.history, left.data(), right.data(), count);
      if (o == 0) slot.start(count, context);
      slot.play(left.data(), right.data(), count, context);
      out.left.insert(out.left.end(), left.begin(), left.begin() + count);
      out.right.insert(out.right.end(), right.begin(), right.begin() + count);
      if (afterBlock) afterBlock();
    }
    return out;
  }

  // The signal through a device that plays on from where it stands (no new start), in place, in
  // sub-blocks of 32.
  void play(Module& device, std::vector<float>& left, std::vector<float>& right) {
    slot.hold(device);
    for (size_t o = 0; o < left.size(); o += 32) {
      const auto count = static_cast<int32_t>(std::min<size_t>(32, left.size() - o));
      writeHistory(slot.history, left.data() + o, right.data() + o, count);
      slot.play(left.data() + o, right.data() + o, count, context);
    }
  }

  std::array<float, 14> parameters{};
  uint32_t generator;
  DeviceSlot slot;  // the device's history and its start, as the engine keeps them
  DeviceContext context;

 private:
  void bind() {
    context.parameters = parameters.data();
    context.generator = &generator;
  }

  void write(StereoSample x) { writeHistory(slot.history, &x.left, &x.right, 1); }
};

// Largest magnitude of the rendered samples, infinity when one of them is not a finite number.
inline float largestMagnitude(const Rendered& out) {
  float largest = 0.0f;
  for (const auto* channel : {&out.left, &out.right}) {
    for (float x : *channel) {
      if (!std::isfinite(x)) return std::numeric_limits<float>::infinity();
      largest = std::max(largest, std::fabs(x));
    }
  }
  return largest;
}

// Sample rates and bar lengths (300 BPM at 44.1 kHz, 30 BPM at 96 kHz) for the parameter sweeps.
struct SweepClock {
  float sampleRate;
  double samplesPerBar;
};
constexpr SweepClock kSweepClocks[] = {{44100.0f, 35280.0}, {96000.0f, 768000.0}};

// A reproducible white noise in -1..1, different on the two channels.
inline StereoSample noiseSignal(int64_t position) {
  auto hash = [](uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return static_cast<float>(x >> 40) * (2.0f / 16777216.0f) - 1.0f;
  };
  const auto n = static_cast<uint64_t>(position);
  return {hash(2 * n + 1), hash(2 * n + 2)};
}

// Calls visit with every combination of the listed values of device parameters 0..6.
inline void forEachCorner(const std::array<std::vector<float>, 7>& values,
                          const std::function<void(const std::array<float, 7>&)>& visit) {
  std::array<float, 7> corner{};
  std::function<void(size_t)> fill = [&](size_t k) {
    if (k == corner.size()) {
      visit(corner);
      return;
    }
    for (float v : values[k]) {
      corner[k] = v;
      fill(k + 1);
    }
  };
  fill(0);
}

// The history position itself on both channels: a read shows where it was taken from.
inline StereoSample rampSignal(int64_t position) {
  const auto value = static_cast<float>(position);
  return {value, value};
}

// count parameter sets of N values drawn from [0, 1) by a fixed linear congruential sequence.
template <size_t N>
std::vector<std::array<float, N>> randomSettings(uint32_t seed, int count) {
  std::vector<std::array<float, N>> settings;
  uint32_t state = seed;
  for (int n = 0; n < count; ++n) {
    std::array<float, N> values{};
    for (float& v : values) {
      state = state * 1664525u + 1013904223u;
      v = static_cast<float>(state >> 8) / 16777216.0f;
    }
    settings.push_back(values);
  }
  return settings;
}

// What the parameter sweeps feed a device: silence, full scale, far beyond it, a denormal.
constexpr float kHostileSamples[] = {0.0f, 1.0f, -1.0f, 10.0f, -10.0f, 0.3f, 1e-30f};
inline float hostileLeft(size_t i) { return kHostileSamples[i % 7]; }
inline float hostileRight(size_t i) { return -kHostileSamples[(i + 3) % 7]; }

inline void fillHostile(std::vector<float>& left, std::vector<float>& right) {
  for (size_t i = 0; i < left.size(); ++i) left[i] = hostileLeft(i);
  for (size_t i = 0; i < right.size(); ++i) right[i] = hostileRight(i);
}

}  // namespace fz::testing
