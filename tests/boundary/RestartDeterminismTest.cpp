// The Randomizer, the Shuffler and the Stretcher share the engine's generator with the step
// clock. A restart of the sequencer reseeds it, so the same scene played twice from a restart
// sounds bit-identical through the built plug-in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "params/ParameterLayout.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr int32_t kFrames = 48000;  // one second: two bars of 16 steps at 120 BPM

float stepValue(int32_t value) { return static_cast<float>(value) / 2.0f; }  // Integer 0..2

// Random-looking but fixed input, so the devices have material to cut and stretch.
std::vector<float> testSignal(int32_t frames, uint32_t seed) {
  std::vector<float> signal(static_cast<size_t>(frames));
  uint32_t x = seed;
  for (int32_t i = 0; i < frames; ++i) {
    x = x * 1664525u + 1013904223u;
    const float noise = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
    signal[static_cast<size_t>(i)] = 0.5f * std::sin(0.031f * static_cast<float>(i)) + 0.3f * noise;
  }
  return signal;
}

std::vector<float> renderScene(vsthost::LoadedPlugin& plugin) {
  const std::vector<float> inLeft = testSignal(kFrames, 7u), inRight = testSignal(kFrames, 11u);
  std::vector<float> outLeft, outRight;
  plugin.processStereo(inLeft, inRight, outLeft, outRight, kBlock);
  outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
  return outLeft;
}

TEST(RestartDeterminism, SameSceneTwiceFromARestartIsBitIdentical) {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  plugin->start(kSampleRate, kBlock);
  plugin->transport.playing = false;  // Free mode runs on its own position

  // Stretcher with full jitter, Shuffler with every kind of slice, and Randomizer steps that
  // draw a device on each Start: three consumers of the same generator. The Randomizer draws
  // only among devices whose state a trigger sets afresh (the Lofi, Modulator, Distortion and
  // Delay carry their state on across a reset, so their sound depends on what came before).
  for (const int32_t d : {DeviceType::Modulator, DeviceType::Lofi, DeviceType::Distortion, DeviceType::Delay})
    plugin->setParameter(deviceBlockIndex(d, block::weight), 0.0f);
  plugin->setParameter(deviceParameterIndex(DeviceType::Stretcher, 6), 1.0f);  // Jitter
  plugin->setParameter(deviceParameterIndex(DeviceType::Stretcher, 0), 0.3f);  // Speed
  plugin->setParameter(deviceParameterIndex(DeviceType::Shuffler, 4), 0.6f);   // Shuffle
  plugin->setParameter(deviceParameterIndex(DeviceType::Shuffler, 5), 0.3f);   // Repeat
  plugin->setParameter(deviceParameterIndex(DeviceType::Shuffler, 6), 0.4f);   // Reverse
  plugin->setParameter(deviceParameterIndex(DeviceType::Shuffler, 0), 0.0f);   // Timing Free
  for (int32_t s = 0; s < 16; ++s) {
    plugin->setParameter(stepIndex(DeviceType::Stretcher, s), stepValue(s < 8 ? StepHold : StepOff));
    plugin->setParameter(stepIndex(DeviceType::Shuffler, s), stepValue(s >= 8 ? StepHold : StepOff));
    plugin->setParameter(stepIndex(DeviceType::Randomizer, s), stepValue(s % 4 == 0 ? StepStart : StepHold));
  }

  const std::vector<float> first = renderScene(*plugin);
  plugin->resume();  // a restart: the engine is reset and the sequencer starts again
  const std::vector<float> second = renderScene(*plugin);

  ASSERT_EQ(first.size(), second.size());
  size_t firstDifference = 0;
  while (firstDifference < first.size() &&
         std::memcmp(&first[firstDifference], &second[firstDifference], sizeof(float)) == 0) {
    ++firstDifference;
  }
  EXPECT_EQ(firstDifference, first.size()) << "outputs differ from sample " << firstDifference;
  float energy = 0.0f;
  for (float v : first) energy += v * v;
  EXPECT_GT(energy, 1.0f) << "the scene must actually sound";
}

}  // namespace
