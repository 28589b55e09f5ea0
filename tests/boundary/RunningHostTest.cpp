// Runs more than one thread: its test binary carries the ctest label "threads".
// What a host may do while the plug-in runs, and what must not disturb it: announcing the block
// size or the same sample rate again, announcing a rate that is not a rate, and a host process
// with a decimal-comma locale.

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "params/ParameterLayout.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"
#include "vst2/Vst2.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

constexpr int32_t kBlock = 256;

std::unique_ptr<vsthost::LoadedPlugin> loadPlaying() {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  EXPECT_NE(plugin, nullptr) << error;
  if (plugin == nullptr) return nullptr;
  plugin->start(48000.0, kBlock);
  // The Delay plays on every step in Free mode, with long feedback: echoes and a running
  // sequencer are what a needless reset would wipe out.
  plugin->setParameter(param::trigger, 1.0f);
  for (int32_t s = 0; s < kPatternLength; ++s) plugin->setParameter(stepIndex(DeviceType::Delay, s), 0.5f);
  plugin->setParameter(deviceParameterIndex(DeviceType::Delay, 5), 0.9f);
  return plugin;
}

// Blocks of a decaying tone, out of place; returns everything that came out.
std::vector<float> play(vsthost::LoadedPlugin& plugin, int blocks, int32_t from,
                        const std::function<void(int)>& between) {
  std::vector<float> inLeft(kBlock), inRight(kBlock), outLeft(kBlock), outRight(kBlock), all;
  for (int b = 0; b < blocks; ++b) {
    for (int32_t i = 0; i < kBlock; ++i) {
      const int32_t n = from + b * kBlock + i;
      inLeft[size_t(i)] = n < 4800 ? 0.5f * std::sin(0.05f * float(n)) : 0.0f;
      inRight[size_t(i)] = -inLeft[size_t(i)];
    }
    between(b);
    float* inputs[] = {inLeft.data(), inRight.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    plugin.process(inputs, outputs, kBlock);
    all.insert(all.end(), outLeft.begin(), outLeft.end());
    all.insert(all.end(), outRight.begin(), outRight.end());
  }
  return all;
}

std::vector<uint32_t> bits(const std::vector<float>& samples) {
  std::vector<uint32_t> out;
  for (float s : samples) out.push_back(std::bit_cast<uint32_t>(s));
  return out;
}

TEST(RunningHost, AnnouncingBlockSizesAndTheSameRateChangesNothing) {
  auto quiet = loadPlaying();
  auto chatty = loadPlaying();
  ASSERT_TRUE(quiet && chatty);
  const std::vector<float> reference = play(*quiet, 200, 0, [](int) {});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> announced = play(*chatty, 200, 0, [&](int b) {
    chatty->dispatch(vst::effSetBlockSize, 0, b % 2 ? 64 : kBlock);
    if (b % 10 == 0) chatty->dispatch(vst::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    if (b % 10 == 5) chatty->dispatch(vst::effSetSampleRate, 0, 0, nullptr, b % 20 == 5 ? nan : -1.0f);
  });
  double energy = 0.0;
  for (size_t i = reference.size() / 2; i < reference.size(); ++i) energy += double(reference[i]) * reference[i];
  EXPECT_GT(energy, 1.0) << "echoes still sound in the second half";
  EXPECT_EQ(bits(announced), bits(reference));
}

TEST(RunningHost, ANewRateIsPreparedAndAnAbsurdOneStillWorks) {
  auto plugin = loadPlaying();
  ASSERT_TRUE(plugin);
  for (const float rate : {96000.0f, 1234567.8f, 22050.0f, 384000.0f, 1e7f}) {
    SCOPED_TRACE(rate);
    plugin->dispatch(vst::effMainsChanged, 0, 0);
    plugin->dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate);
    plugin->dispatch(vst::effMainsChanged, 0, 1);
    const std::vector<float> out = play(*plugin, 20, 0, [](int) {});
    double energy = 0.0;
    for (float s : out) {
      ASSERT_TRUE(std::isfinite(s) && std::fabs(s) < 50.0f);
      energy += double(s) * s;
    }
    EXPECT_GT(energy, 0.1);
  }
}

// Numbers typed by the user and the value texts the host shows use a decimal point, whatever
// locale the host process has set. The test set-up generates the locale; in CI its absence is a
// failure, elsewhere the test is skipped.
TEST(RunningHost, NumbersIgnoreTheProcessLocale) {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin)) << "the library texts are final";
  plugin->setParameter(deviceParameterIndex(DeviceType::Modulator, 0), 0.25f);  // a frequency with decimals
  std::vector<std::string> inC;
  for (int32_t i = 0; i < kParameterCount; ++i) inC.push_back(plugin->parameterDisplay(i));
  EXPECT_EQ(inC[size_t(deviceParameterIndex(DeviceType::Modulator, 0))], "1.78 Hz");

  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    if (std::getenv("CI") != nullptr) FAIL() << "the de_DE.UTF-8 locale is missing (the test set-up makes it)";
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  }
  for (int32_t i = 0; i < kParameterCount; ++i) EXPECT_EQ(plugin->parameterDisplay(i), inC[size_t(i)]) << i;
  EXPECT_TRUE(plugin->setParameterFromText(param::volume, "0.25"));
  const float volume = plugin->getParameter(param::volume);
  EXPECT_TRUE(plugin->setParameterFromText(param::volume, "0,75")) << "read up to the comma";
  const float commaVolume = plugin->getParameter(param::volume);
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(volume, 0.25f);
  EXPECT_EQ(commaVolume, 0.0f);
}

}  // namespace
