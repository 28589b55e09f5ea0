// The same core gives the same sound: every scene of the render hashes renders through the built
// VST 3 bundle in the VST 3 test host and through the built VST 2 plug-in, and the outputs must
// agree bit for bit. The scenes change values, programs, chunks and rates between blocks, which the
// VST 3 host delivers as a block without audio, as hosts flush changes between blocks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/renders/RenderScenes.h"
#include "tools/vst3host/Vst3Host.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

// The first sample at which the renders differ in their bits, or -1.
int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<int64_t>(i);
  }
  return -1;
}

TEST(Vst3SameSound, EveryRenderHashSceneRendersBitForBitAsTheVst2Edition) {
  std::string error;
  auto probe = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(probe, nullptr) << error;
  const int32_t programs = probe->numPrograms();
  probe.reset();
  const auto vst2Scenes = renderscenes::scenes<vsthost::LoadedPlugin>(programs);
  const auto vst3Scenes = renderscenes::scenes<vst3host::LoadedPlugin>(programs);
  ASSERT_EQ(vst2Scenes.size(), vst3Scenes.size());
  for (size_t s = 0; s < vst2Scenes.size(); ++s) {
    const std::vector<float> vst2 = renderscenes::renderScene(vst2Scenes[s], FRIZZET_PLUGIN_PATH);
    const std::vector<float> vst3 = renderscenes::renderScene(vst3Scenes[s], FRIZZET_VST3_BUNDLE);
    ASSERT_FALSE(vst2.empty()) << vst2Scenes[s].name;
    const int64_t at = firstDifference(vst2, vst3);
    EXPECT_EQ(at, -1) << vst2Scenes[s].name << ": VST 2 " << vst2[size_t(std::max<int64_t>(at, 0))] << ", VST 3 "
                      << (vst3.empty() ? 0.0f : vst3[size_t(std::max<int64_t>(at, 0))]);
  }
}

}  // namespace
