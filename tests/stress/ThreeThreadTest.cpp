// The three threads that share an instance: the host's control thread (values, texts, chunks,
// programs, Bank and Program selections, triggers), the host's audio thread (events, automation
// and blocks) and the plug-in's library worker, which loads programs from a library the test
// writes and carries out the triggers. Run under ThreadSanitizer this shows the sharing is free
// of data races; in every build nothing deadlocks, the output stays finite, every value stays
// within 0..1 and the instance closes cleanly while its worker is busy.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "params/ParameterLayout.h"
#include "tests/stress/ThreadCount.h"
#include "tests/support/OutputChecks.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"
#include "vst2/Vst2.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

using fz::testing::bankText;
using fz::testing::markedProgram;

constexpr int32_t kBlock = 256;
constexpr int kAudioBlocks = 600;  // at least; the audio goes on until the control thread is done
constexpr uint32_t kControlRounds = 800;
constexpr auto kDeadlockTimeout = std::chrono::minutes(4);

// Ends the process with a message when the threads have not finished long after they should:
// a deadlock would otherwise only show as the test run's time limit.
class Watchdog {
 public:
  Watchdog()
      : thread([this] {
          std::unique_lock<std::mutex> lock(mutex);
          if (!finished.wait_for(lock, kDeadlockTimeout, [this] { return done; })) {
            std::fprintf(stderr, "three threads: no progress in %d minutes, a deadlock\n", 4);
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    finished.notify_one();
    thread.join();
  }

 private:
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread thread;
};

void writeLibrary(const fz::testing::TempFolder& folder) {
  folder.write("lib/Drums/Kit.skbnk", bankText({markedProgram("Tight", "0.11"), markedProgram("Loose", "0.22"),
                                                markedProgram("Wide", "0.33"), markedProgram("Dry", "0.44")}));
  folder.write("lib/Drums/Loops.skbnk", bankText({markedProgram("Break", "0.55"), markedProgram("Fill", "0.66")}));
  folder.write("lib/Pads.skprg", markedProgram("Warm", "0.77"));
}

TEST(ThreeThreads, ControlAudioAndLibraryWorkerShareAnInstance) {
  fz::testing::TempFolder folder;
  writeLibrary(folder);
  const Watchdog watchdog;
  // Counted once the watchdog runs: a sanitizer's runtime may start a thread of its own with the
  // first thread the process makes.
  const int threadsBefore = stress::threadCountWhenSteady();
  std::unique_ptr<vsthost::LoadedPlugin> plugin;
  {
    fz::testing::ScopedEnvironment library("FZ_SK_PATH", folder.path("lib").c_str());
    std::string error;
    plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  }
  plugin->start(48000.0, kBlock);
  plugin->setProgram(0);
  vst::AEffect* effect = plugin->effect();

  std::atomic<bool> controlDone{false};
  std::atomic<int64_t> badSamples{0};
  int audioBlocks = 0;
  std::thread audio([&] {
    std::vector<float> inLeft(kBlock), inRight(kBlock), outLeft(kBlock), outRight(kBlock);
    for (int b = 0; b < kAudioBlocks || !controlDone; ++b, ++audioBlocks) {
      for (int32_t i = 0; i < kBlock; ++i) {
        inLeft[size_t(i)] = 0.5f * std::sin(0.02f * float(b * kBlock + i));
        inRight[size_t(i)] = 0.3f * std::sin(0.05f * float(b * kBlock + i));
      }
      effect->setParameter(effect, deviceBlockIndex(1 + b % kEffectDeviceCount, block::mix), float(b % 10) / 9.0f);
      if (b % 50 == 0) effect->setParameter(effect, param::trigger, float(b / 50 % 4) / 3.0f);
      plugin->sendMidi({{b % kBlock, uint8_t(b % 3 ? 0x90 : 0x80), uint8_t(36 + b % 24), 100}});
      float* inputs[] = {inLeft.data(), inRight.data()};
      float* outputs[] = {outLeft.data(), outRight.data()};
      plugin->process(inputs, outputs, kBlock);
      if (fz::testing::firstBadSample(outLeft.data(), kBlock) >= 0 ||
          fz::testing::firstBadSample(outRight.data(), kBlock) >= 0)
        ++badSamples;
    }
  });

  // The control thread. Bank and Program selections make the worker
  // load, the triggers make it randomize.
  const int32_t triggers[] = {param::randScene,
                              param::randPattern,
                              param::mutate,
                              param::clear,
                              diceIndex(DeviceType::Gater),
                              diceIndex(DeviceType::Delay),
                              diceIndex(DeviceType::Randomizer)};
  char text[64];
  uint32_t round = 0;
  int loadsSeen = 0;
  float loaded = plugin->getParameter(param::loaded);
  while (round < kControlRounds) {
    ++round;
    const int32_t index = int32_t(round * 7919u % uint32_t(kParameterCount));
    if (index != param::bank && index != param::program)
      effect->setParameter(effect, index, float(round % 100) / 99.0f);
    effect->getParameter(effect, int32_t(round * 31u % uint32_t(kParameterCount)));
    for (const int32_t shown :
         {index, int32_t(param::bank), int32_t(param::program), int32_t(param::loaded), int32_t(param::step)}) {
      effect->dispatcher(effect, vst::effGetParamDisplay, shown, 0, text, 0.0f);
    }
    effect->dispatcher(effect, vst::effGetProgramName, 0, 0, text, 0.0f);
    if (round % 40 == 0) {
      plugin->setParameter(param::bank, float(round / 40 % 3) / 2.0f);
      plugin->setParameter(param::program, float(round / 120 % 4) / 15.0f);
    }
    if (round % 40 == 20) plugin->setParameter(triggers[round / 40 % std::size(triggers)], 1.0f);
    // Each of these asks for a reset on the audio thread: a few are enough.
    if (round % 150 == 75) plugin->setProgram(int32_t(round / 150 % 12));
    if (round % 150 == 0) {
      EXPECT_TRUE(plugin->setChunk(plugin->getChunk()));
    }
    if (round % 7 == 0) plugin->getChunk(true);
    const float now = plugin->getParameter(param::loaded);
    if (now != loaded) ++loadsSeen, loaded = now;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  controlDone = true;
  audio.join();

  EXPECT_EQ(badSamples.load(), 0) << "blocks with output that is not finite or not below 50";
  ASSERT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  for (int32_t i = 0; i < kParameterCount; ++i) {
    const float value = plugin->getParameter(i);
    ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << "parameter " << i << " holds " << value;
  }
  EXPECT_GT(loadsSeen, 0) << "the worker loaded nothing";
  std::printf("three threads: %u control rounds, %d audio blocks, %d loads and randomizations seen\n", round,
              audioBlocks, loadsSeen);

  // Closed while the worker has a load and a trigger to carry out.
  plugin->setParameter(param::bank, 1.0f);
  plugin->setParameter(param::randScene, 1.0f);
  plugin.reset();
  EXPECT_EQ(stress::threadCountSettledAt(threadsBefore), threadsBefore) << "a thread was left behind";
}

}  // namespace
