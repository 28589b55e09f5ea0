// Runs more than one thread: its test binary carries the ctest label "threads".
// A VST 3 host talks to the component from its audio thread (blocks with automation points and
// notes, Bank and Program moving, which wake the plug-in's worker) and its control thread (texts
// of any value, values of texts, program changes, states saved and restored) at once, while the
// plug-in's own worker loads library programs. Under ThreadSanitizer this shows the boundary
// shares the plug-in without data races; in every build the output stays finite.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "params/ParameterLayout.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"
#include "tools/vst3host/Vst3Host.h"
#include "vst3/Vst3.h"

using namespace fz;

namespace {

constexpr int32_t kBlock = 256;
constexpr int kAudioBlocks = 300;

TEST(Vst3Threads, AudioControlAndWorkerThreadsShareTheComponent) {
  fz::testing::TempFolder library;
  library.write("Kit.skbnk", fz::testing::bankText({fz::testing::markedProgram("First", "0.3"),
                                                    fz::testing::markedProgram("Second", "0.8")}));
  const char* previous = std::getenv("FZ_SK_PATH");
  const std::string previousLibrary = previous != nullptr ? previous : "";
  setenv("FZ_SK_PATH", library.path().c_str(), 1);
  std::string error;
  auto plugin = vst3host::LoadedPlugin::load(FRIZZET_VST3_BUNDLE, &error);
  ASSERT_NE(plugin, nullptr) << error;
  ASSERT_TRUE(vst3host::waitForLibraryWorker(*plugin));
  plugin->transport.playing = true;
  plugin->start(48000.0, kBlock);

  drel::vst3::ParamID programId = 0;
  for (const vst3host::ParameterDescription& parameter : plugin->parameters()) {
    if (parameter.flags & drel::vst3::kIsProgramChange) programId = parameter.id;
  }
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    std::vector<float> inLeft(kBlock), inRight(kBlock), outLeft(kBlock), outRight(kBlock);
    for (int block = 0; block < kAudioBlocks; ++block) {
      for (int32_t i = 0; i < kBlock; ++i) {
        inLeft[size_t(i)] = std::sin(0.01f * float(block * kBlock + i));
        inRight[size_t(i)] = inLeft[size_t(i)];
      }
      plugin->automate(param::mix, block % kBlock, (block % 7) / 6.0);
      plugin->automate(deviceBlockIndex(1, block::volume), 100, (block % 5) / 4.0);
      if (block % 40 == 10) plugin->automate(param::program, 0, (block / 40 % 2) / 15.0);
      if (block % 16 == 0) plugin->sendMidi({{block % kBlock, 0x90, 60, 100}, {kBlock - 1, 0x80, 60, 0}});
      float* inputs[] = {inLeft.data(), inRight.data()};
      float* outputs[] = {outLeft.data(), outRight.data()};
      plugin->process(inputs, outputs, kBlock);
      for (int32_t i = 0; i < kBlock; ++i) {
        if (!std::isfinite(outLeft[size_t(i)]) || !std::isfinite(outRight[size_t(i)])) finite = false;
      }
    }
  });
  std::thread control([&] {
    drel::vst3::IEditController* controller = plugin->controller();
    for (int round = 0; round < 60; ++round) {
      for (drel::vst3::ParamID id = 0; id < 40; ++id) {
        drel::vst3::String128 text{};
        controller->getParamStringByValue(id * 7, (round % 11) / 10.0, text);
        drel::vst3::ParamValue value = 0.0;
        controller->getParamValueByString(id * 7, text, value);
        controller->getParamNormalized(id * 7);
      }
      if (round % 10 == 3) controller->setParamNormalized(programId, (round % 12) / 11.0);
      if (round % 10 == 7) {
        const std::vector<uint8_t> state = plugin->getChunk();
        EXPECT_TRUE(plugin->setChunk(state));
      }
    }
  });
  audio.join();
  control.join();
  if (previous != nullptr) {
    setenv("FZ_SK_PATH", previousLibrary.c_str(), 1);
  } else {
    unsetenv("FZ_SK_PATH");
  }
  EXPECT_TRUE(finite);
}

}  // namespace
