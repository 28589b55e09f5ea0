// The same core gives the same sound: each scene renders through the built VST 2 plug-in and the
// built LV2 bundle with the same parameter values, input, tempo, notes and block sizes, and the
// outputs must agree bit for bit. The LV2 host sends a time:Position at every block (the position
// the VST 2 host reports), or none at all where the VST 2 host gives no time information, so the
// LV2 edition's extrapolation plays no part.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/DeviceParameters.h"
#include "params/FactoryPrograms.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "tests/lv2/FrizzetLv2.h"
#include "tests/lv2/TwinRender.h"

using namespace fz;

namespace {

using lv2host::parameterTable;

struct Setting {
  int32_t index;
  float plain;
};

struct Scene {
  std::string name;
  std::vector<Setting> settings;
  lv2host::TwinScene twin = {};
};

std::vector<Setting> row(int32_t device) {
  std::vector<Setting> settings;
  for (int32_t s = 0; s < kPatternLength; ++s) {
    settings.push_back({stepIndex(device, s), static_cast<float>(s % 4 == 0 ? StepStart : StepHold)});
  }
  return settings;
}

std::vector<Setting> join(std::vector<Setting> a, const std::vector<Setting>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every value of a factory program the host can set.
std::vector<Setting> program(int32_t k) {
  const std::vector<drel::Program> programs = buildFactoryPrograms(parameterTable());
  std::vector<Setting> settings;
  const std::vector<float>& values = programs[static_cast<size_t>(k)].values;
  for (int32_t i = 0; i < parameterTable().count() && static_cast<size_t>(i) < values.size(); ++i) {
    if (parameterTable().descriptor(i).automatable) settings.push_back({i, values[static_cast<size_t>(i)]});
  }
  return settings;
}

std::vector<Scene> scenes() {
  const Setting free{param::trigger, TriggerFree};
  std::vector<Scene> list;
  list.push_back({"nothing-playing", {free}});
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
    list.push_back({std::string(kDeviceTags[d]) + "-row", join({free}, row(d))});
  }
  std::vector<Setting> allTen = {free};
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) allTen = join(allTen, row(t));
  list.push_back({"all-ten", allTen});
  list.push_back({"all-ten-96k", allTen, {96000.0, 48000}});
  list.push_back({"all-ten-irregular-blocks", allTen, {44100.0, 22050, {1, 7, 32, 100, 513, 4096, 31, 33}}});
  list.push_back({"all-ten-no-time", allTen, {44100.0, 22050, {256}, false, false}});
  for (int32_t k = 0; k < 12; ++k) list.push_back({"program-" + std::to_string(k), program(k)});
  Scene host{"trigger-host", join(program(1), {{param::trigger, TriggerHost}})};
  host.twin.hostPlaying = true;
  list.push_back(host);
  Scene gate{"trigger-gate", join(program(2), {{param::trigger, TriggerGate}})};
  gate.twin.notes = {{3, 0x90}, {20, 0x80}, {25, 0x91}, {35, 0x81}};
  list.push_back(gate);
  Scene latch{"trigger-latch", join(program(3), {{param::trigger, TriggerLatch}})};
  latch.twin.notes = {{5, 0x90}, {6, 0x80}, {30, 0x90}};
  latch.twin.hostPlaying = true;
  list.push_back(latch);
  list.push_back({"trigger-free-swing", join(program(4), {free, {param::swing, 0.6f}})});
  return list;
}

TEST(SameSound, TheLv2EditionRendersBitForBitWhatTheVst2EditionRenders) {
  for (const Scene& scene : scenes()) {
    const lv2host::Renders renders = lv2host::renderTwins(
        scene.twin,
        [&scene](vsthost::LoadedPlugin& vst) {
          for (const Setting& setting : scene.settings) {
            vst.setParameter(setting.index, parameterTable().descriptor(setting.index).toNormalized(setting.plain));
          }
        },
        [&scene](lv2host::Host& host) {
          auto lv2 = lv2host::makeFrizzet(host, scene.twin.sampleRate);
          for (const Setting& setting : scene.settings) lv2host::setPlain(*lv2, setting.index, setting.plain);
          return lv2;
        });
    ASSERT_FALSE(renders.vst.empty()) << scene.name;
    EXPECT_TRUE(lv2host::hasSound(renders.vst)) << scene.name << ": silence compares too easily";
    const int64_t at = lv2host::firstDifference(renders);
    EXPECT_EQ(at, -1) << scene.name << ": VST 2 " << renders.vst[size_t(std::max<int64_t>(at, 0))] << ", LV2 "
                      << renders.lv2[size_t(std::max<int64_t>(at, 0))];
  }
}

}  // namespace
