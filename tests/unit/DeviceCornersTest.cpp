// Every device stays bounded at every corner of its slots and for random settings, at a fast and
// a slow tempo, driven through the one device rig as the engine drives it. A row is a device and
// its bound; the corners follow from the device's slot description (a choice slot takes each of
// its choices, a continuous slot 0 and 1).

#include <gtest/gtest.h>

#include "DeviceTestRig.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/devices/Delay.h"
#include "engine/devices/Distortion.h"
#include "engine/devices/Gater.h"
#include "engine/devices/Lofi.h"
#include "engine/devices/Modulator.h"
#include "engine/devices/Retrigger.h"
#include "engine/devices/Reverser.h"
#include "engine/devices/Shuffler.h"
#include "engine/devices/Stretcher.h"
#include "engine/devices/TapeStop.h"
#include "params/DeviceCatalog.h"

namespace fz::testing {
namespace {

// What a device is fed and how far its output may reach: |out| <= inputShare * |in| + bound,
// sample by sample.
struct CornerCase {
  int32_t type;
  std::unique_ptr<Module> (*make)();
  bool hostileInput;  // the hostile samples (to 10 and a denormal) instead of noise in -1..1
  float inputShare;
  float bound;
  const char* why;
};

template <typename Device>
std::unique_ptr<Module> make() {
  return std::make_unique<Device>();
}

const CornerCase kCornerCases[] = {
    {DeviceType::Modulator, make<Modulator>, true, 1.0001f, 0.5001f,
     "never above the input, plus the oscillator's 0.5"},
    {DeviceType::TapeStop, make<TapeStop>, false, 0.0f, 1.0f, "replays the input at most as loud"},
    {DeviceType::Retrigger, make<Retrigger>, false, 0.0f, 1.0f, "replays the input at most as loud"},
    {DeviceType::Reverser, make<Reverser>, false, 0.0f, 1.0f, "replays the input at most as loud"},
    {DeviceType::Stretcher, make<Stretcher>, false, 0.0f, 2.4f, "at most three grains of at most 1, times 0.8"},
    {DeviceType::Lofi, make<Lofi>, true, 0.0f, 1.5f, "quantized and held within 1.5"},
    {DeviceType::Distortion, make<Distortion>, true, 1.0f, 6.0f, "dry passes the input, the shaped part stays small"},
    {DeviceType::Gater, make<Gater>, false, 0.0f, 1.0f, "a gain of at most 1"},
    {DeviceType::Delay, make<Delay>, true, 0.0f, 1.0f, "the line holds values within 1 and Return is at most 1"},
    {DeviceType::Shuffler, make<Shuffler>, false, 0.0f, 1.0f, "replays the input at most as loud"},
};

StereoSample hostileSignal(int64_t position) {
  const auto n = static_cast<size_t>(position);
  return {hostileLeft(n), hostileRight(n)};
}

// The corners of the device's slots, then random settings with each choice slot on a choice.
std::vector<std::array<float, 7>> cornerSettings(int32_t type, uint32_t seed) {
  std::array<std::vector<float>, 7> values;
  const auto slots = kDevices[type].slots;
  for (size_t k = 0; k < values.size(); ++k) {
    if (k >= slots.size()) {
      values[k] = {0.0f};
    } else if (slots[k].choices.empty()) {
      values[k] = {0.0f, 1.0f};
    } else {
      for (size_t c = 0; c < slots[k].choices.size(); ++c) values[k].push_back(static_cast<float>(c));
    }
  }
  std::vector<std::array<float, 7>> settings;
  forEachCorner(values, [&](const std::array<float, 7>& corner) { settings.push_back(corner); });
  for (auto random : randomSettings<7>(seed, 32)) {
    for (size_t k = 0; k < slots.size(); ++k) {
      if (!slots[k].choices.empty()) {
        random[k] = std::round(random[k] * static_cast<float>(slots[k].choices.size() - 1));
      }
    }
    settings.push_back(random);
  }
  return settings;
}

TEST(DeviceCorners, EveryDeviceStaysBoundedAtItsCornersAndForRandomSettings) {
  std::array<float, kGateStepCount> gateSteps{};
  for (int32_t s = 0; s < kGateStepCount; ++s) gateSteps[s] = static_cast<float>(s % 2);
  for (const CornerCase& c : kCornerCases) {
    SCOPED_TRACE(::testing::Message() << kDevices[c.type].name << ": " << c.why);
    const Signal input = c.hostileInput ? Signal(hostileSignal) : Signal(noiseSignal);
    for (const SweepClock& clock : kSweepClocks) {
      SCOPED_TRACE(clock.sampleRate);
      // One device for every setting: its state carries over, as it does from step to step.
      const std::unique_ptr<Module> device = c.make();
      device->prepare(clock.sampleRate);
      DeviceRig rig(c.type, 1 << 13, clock.sampleRate, clock.samplesPerBar);
      rig.context.gateSteps = gateSteps.data();
      rig.prefill(input, 512);
      const auto settings = cornerSettings(c.type, 99u + static_cast<uint32_t>(c.type));
      for (size_t n = 0; n < settings.size(); ++n) {
        for (int32_t k = 0; k < 7; ++k) rig.setDeviceParameter(k, settings[n][static_cast<size_t>(k)]);
        rig.context.inputLevel = n % 2 != 0 ? 1.0f : 0.5f;  // a send's fade level
        const int64_t first = rig.slot.history.writePos;
        const Rendered out = rig.render(*device, input, 256);
        for (size_t i = 0; i < out.left.size(); ++i) {
          const StereoSample x = input(first + static_cast<int64_t>(i));
          ASSERT_LE(std::fabs(out.left[i]), c.inputShare * std::fabs(x.left) + c.bound) << "setting " << n;
          ASSERT_LE(std::fabs(out.right[i]), c.inputShare * std::fabs(x.right) + c.bound) << "setting " << n;
        }
      }
    }
  }
}

}  // namespace
}  // namespace fz::testing
