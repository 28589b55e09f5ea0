// Runs more than one thread: its test binary carries the ctest label "threads".
// Hosts talk to a plug-in from several threads at once: the audio thread processes blocks (with
// MIDI and automation) while the control thread changes values, asks for texts, selects programs
// and saves and restores the state. Run under ThreadSanitizer this shows the sharing is free of
// data races; in every build the output stays finite and every value stays within 0..1.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "params/ParameterLayout.h"
#include "tools/vsthost/VstHost.h"
#include "vst2/Vst2.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

constexpr int32_t kBlock = 256;
constexpr int kAudioBlocks = 200;

TEST(Concurrency, AudioAndControlThreadsShareThePlugin) {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  plugin->start(48000.0, kBlock);
  plugin->setProgram(0);
  vst::AEffect* effect = plugin->effect();

  std::atomic<bool> audioDone{false};
  bool outputFinite = true;
  std::thread audio([&] {
    std::vector<float> inLeft(kBlock), inRight(kBlock), outLeft(kBlock), outRight(kBlock);
    for (int b = 0; b < kAudioBlocks; ++b) {
      for (int32_t i = 0; i < kBlock; ++i) {
        inLeft[size_t(i)] = 0.5f * std::sin(0.02f * float(b * kBlock + i));
        inRight[size_t(i)] = -inLeft[size_t(i)];
      }
      // Automation and MIDI arrive on the audio thread too.
      effect->setParameter(effect, deviceBlockIndex(DeviceType::Delay, block::mix), float(b % 10) / 10.0f);
      plugin->sendMidi({{0, uint8_t(b % 2 ? 0x80 : 0x90), 60, 100}});
      float* inputs[] = {inLeft.data(), inRight.data()};
      float* outputs[] = {outLeft.data(), outRight.data()};
      plugin->process(inputs, outputs, kBlock);
      for (int32_t i = 0; i < kBlock; ++i) {
        if (!std::isfinite(outLeft[size_t(i)]) || !std::isfinite(outRight[size_t(i)])) outputFinite = false;
      }
    }
    audioDone = true;
  });

  // The control thread: values, texts, program changes and chunks, until the audio is done.
  char text[64];
  uint32_t round = 0;
  while (!audioDone) {
    ++round;
    const int32_t index = int32_t(round * 7919u % uint32_t(kParameterCount));
    effect->setParameter(effect, index, float(round % 100) / 99.0f);
    effect->dispatcher(effect, vst::effGetParamDisplay, index, 0, text, 0.0f);
    effect->dispatcher(effect, vst::effGetParamDisplay, param::loaded, 0, text, 0.0f);
    effect->getParameter(effect, int32_t(round % uint32_t(kParameterCount)));
    // Each of these asks for a reset, which clears the history buffers: a few are enough.
    if (round % 64 == 0 && round / 64 <= 12) plugin->setProgram(int32_t(round / 64 % 12));
    if (round % 64 == 32 && round / 64 < 12) {
      const std::vector<uint8_t> chunk = plugin->getChunk();
      EXPECT_TRUE(plugin->setChunk(chunk));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  audio.join();

  EXPECT_TRUE(outputFinite);
  for (int32_t i = 0; i < kParameterCount; ++i) {
    const float value = plugin->getParameter(i);
    ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << "parameter " << i << " holds " << value;
  }
}

}  // namespace
