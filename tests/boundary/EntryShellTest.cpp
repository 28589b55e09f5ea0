// The entry point, the effect record and the block wrapper's floating-point mode, seen by a host
// of our own making: the plug-in library opened directly and called through VSTPluginMain.

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "plugin/FloatingPointMode.h"
#include "vst2/Vst2.h"

namespace vst = drel::vst2;

namespace {

using EntryProc = vst::AEffect* (*)(vst::HostCallback);

// Threads of this process, to see the plug-in's worker come and go.
int threadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

// The count once it has not changed for 20 ms, so threads of earlier tests have gone.
int stableThreadCount() {
  int count = threadCount();
  for (int same = 0, attempt = 0; same < 20 && attempt < 2000; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int now = threadCount();
    same = now == count ? same + 1 : 0;
    count = now;
  }
  return count;
}

// A joined thread can stay listed for a moment while the system (or qemu-user) tears it down.
int settledThreadCount(int expected) {
  int count = threadCount();
  for (int attempt = 0; attempt < 2000 && count != expected; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = threadCount();
  }
  return count;
}

struct HostCall {
  vst::AEffect* effect;
  int32_t opcode;
  int32_t index;
  intptr_t value;
  void* ptr;
  float opt;
};

// The plug-in calls the host with index 0, no pointer and opt 0.0, whatever the opcode.
void expectHostCall(const HostCall& call, vst::AEffect* effect, int32_t opcode, intptr_t value) {
  EXPECT_EQ(call.effect, effect);
  EXPECT_EQ(call.opcode, opcode);
  EXPECT_EQ(call.index, 0);
  EXPECT_EQ(call.value, value);
  EXPECT_EQ(call.ptr, nullptr);
  EXPECT_EQ(call.opt, 0.0f);
}

// The host side: records every call and answers as configured.
struct RecordingHost {
  static intptr_t callback(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    calls.push_back({effect, opcode, index, value, ptr, opt});
    if (opcode == vst::audioMasterVersion) return versionAnswer;
    if (opcode == vst::audioMasterGetTime) {
      // Called from inside the block: the plug-in's floating-point mode is in force here.
      flushToZeroInBlock = drel::flushToZeroEnabled();
      volatile float tiny = 1.0e-30f;
      volatile float factor = 1.0e-10f;
      denormalProductInBlock = tiny * factor;
      return 0;
    }
    return 0;
  }
  static void clear() {
    calls.clear();
    versionAnswer = 2400;
    flushToZeroInBlock = false;
    denormalProductInBlock = -1.0f;
  }
  static inline std::vector<HostCall> calls;
  static inline intptr_t versionAnswer = 2400;
  static inline bool flushToZeroInBlock = false;
  static inline float denormalProductInBlock = -1.0f;
};

class EntryShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library = dlopen(FRIZZET_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    entry = reinterpret_cast<EntryProc>(dlsym(library, "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    // One instance first: sanitizer runtimes start helper threads of their own at the first
    // thread creation, and those must be part of the count.
    vst::AEffect* warmUp = entry(nullptr);
    ASSERT_NE(warmUp, nullptr);
    close(warmUp);
    threadsWithoutPlugin = stableThreadCount();
  }
  static void TearDownTestSuite() {
    if (library != nullptr) dlclose(library);
    library = nullptr;
  }
  void SetUp() override { RecordingHost::clear(); }

  static void close(vst::AEffect* effect) { effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f); }

  static inline void* library = nullptr;
  static inline EntryProc entry = nullptr;
  static inline int threadsWithoutPlugin = 0;  // while no instance exists
};

TEST_F(EntryShellTest, EffectRecordFields) {
  vst::AEffect* effect = entry(RecordingHost::callback);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->magic, 0x56737450);
  EXPECT_NE(effect->dispatcher, nullptr);
  EXPECT_EQ(effect->process, nullptr);
  EXPECT_NE(effect->setParameter, nullptr);
  EXPECT_NE(effect->getParameter, nullptr);
  EXPECT_EQ(effect->numPrograms, 12);
  EXPECT_EQ(effect->numParams, 911);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->flags, 48);
  EXPECT_EQ(effect->reserved1, 0);
  EXPECT_EQ(effect->reserved2, 0);
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(effect->realQualities, 0);
  EXPECT_EQ(effect->offQualities, 0);
  EXPECT_EQ(effect->ioRatio, 1.0f);
  EXPECT_NE(effect->object, nullptr);
  EXPECT_EQ(effect->user, nullptr);
  EXPECT_EQ(effect->uniqueID, 0x4D67467A);  // "MgFz", first character most significant
  EXPECT_EQ(effect->version, 1000);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_EQ(effect->processDoubleReplacing, nullptr);
  for (char byte : effect->future) EXPECT_EQ(byte, 0);
  close(effect);
}

TEST_F(EntryShellTest, TheHostIsAskedForItsVersionOnceWithNoRecord) {
  vst::AEffect* effect = entry(RecordingHost::callback);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(RecordingHost::calls.size(), 1u);
  expectHostCall(RecordingHost::calls[0], nullptr, vst::audioMasterVersion, 0);
  close(effect);
}

TEST_F(EntryShellTest, AHostThatAnswersZeroIsRefusedBeforeAnythingIsBuilt) {
  RecordingHost::versionAnswer = 0;
  ASSERT_EQ(settledThreadCount(threadsWithoutPlugin), threadsWithoutPlugin);
  EXPECT_EQ(entry(RecordingHost::callback), nullptr);
  EXPECT_EQ(threadCount(), threadsWithoutPlugin);
  EXPECT_EQ(RecordingHost::calls.size(), 1u);
}

TEST_F(EntryShellTest, WithoutAHostCallbackBlocksRunOnDefaults) {
  vst::AEffect* effect = entry(nullptr);
  ASSERT_NE(effect, nullptr);
  std::vector<float> left(64, 0.25f), right(64, 0.25f), outLeft(64, 9.0f), outRight(64, 9.0f);
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  effect->dispatcher(effect, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
  effect->processReplacing(effect, inputs, outputs, 64);
  for (float sample : outLeft) EXPECT_NE(sample, 9.0f);
  close(effect);
}

TEST_F(EntryShellTest, HundredOpenCloseCyclesLeaveNoThreadBehind) {
  const int threadsBefore = threadsWithoutPlugin;
  ASSERT_EQ(settledThreadCount(threadsBefore), threadsBefore);
  for (int cycle = 0; cycle < 100; ++cycle) {
    vst::AEffect* effect = entry(RecordingHost::callback);
    ASSERT_NE(effect, nullptr) << cycle;
    EXPECT_EQ(threadCount(), threadsBefore + 1) << cycle;
    if (cycle % 10 == 0) {
      effect->setParameter(effect, 1, 0.5f);
      effect->dispatcher(effect, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
    }
    close(effect);
    EXPECT_EQ(settledThreadCount(threadsBefore), threadsBefore) << cycle;
  }
}

TEST_F(EntryShellTest, FlushToZeroHoldsInsideABlockAndIsRestoredAfter) {
  vst::AEffect* effect = entry(RecordingHost::callback);
  ASSERT_NE(effect, nullptr);
  effect->dispatcher(effect, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
  std::vector<float> left(32), right(32);
  float* buffers[] = {left.data(), right.data()};

  const drel::FloatingPointControl before = drel::readFloatingPointControl();
  ASSERT_FALSE(drel::flushToZeroEnabled());
  effect->processReplacing(effect, buffers, buffers, 32);
  EXPECT_EQ(drel::readFloatingPointControl(), before);
  EXPECT_TRUE(RecordingHost::flushToZeroInBlock);
#if defined(__x86_64__)
  // qemu-user keeps the ARM mode bit without flushing, so the product is checked natively only.
  EXPECT_EQ(RecordingHost::denormalProductInBlock, 0.0f);
#endif
  close(effect);
}

TEST_F(EntryShellTest, TimeIsRequestedWithTheRecordAndTheRequestMask) {
  vst::AEffect* effect = entry(RecordingHost::callback);
  ASSERT_NE(effect, nullptr);
  RecordingHost::calls.clear();
  std::vector<float> left(16), right(16);
  float* buffers[] = {left.data(), right.data()};
  effect->processReplacing(effect, buffers, buffers, 16);
  ASSERT_EQ(RecordingHost::calls.size(), 1u);
  expectHostCall(RecordingHost::calls[0], effect, vst::audioMasterGetTime, 0x3e00);
  close(effect);
}

TEST_F(EntryShellTest, EntriesOfARecordWithoutPluginDoNothing) {
  vst::AEffect* effect = entry(nullptr);
  ASSERT_NE(effect, nullptr);
  void* object = effect->object;
  effect->object = nullptr;
  std::vector<float> out(8, 3.0f);
  float* outputs[] = {out.data(), out.data()};
  effect->setParameter(effect, 0, 1.0f);
  EXPECT_EQ(effect->getParameter(effect, 0), 0.0f);
  effect->processReplacing(effect, outputs, outputs, 8);
  EXPECT_EQ(out, std::vector<float>(8, 3.0f));
  EXPECT_EQ(effect->dispatcher(effect, vst::effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f), 0);
  effect->object = object;
  close(effect);
}

}  // namespace
