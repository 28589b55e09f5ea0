// The same core gives the same sound: each scene renders through the built VST 2 plug-in and the
// built LV2 bundle with the same parameter values, input, tempo, notes and block sizes, and the
// outputs must agree bit for bit. The LV2 host sends a time:Position at every block (the position
// the VST 2 host reports), or none at all where the VST 2 host gives no time information, so the
// LV2 edition's extrapolation plays no part.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "params/DeviceParameters.h"
#include "params/FactoryPrograms.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "tests/lv2/FrizzetLv2.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

namespace {

struct Setting {
  int32_t index;
  float plain;
};

struct Note {
  int block;
  uint8_t status;
};

struct Scene {
  std::string name;
  std::vector<Setting> settings;
  double sampleRate = 44100.0;
  int32_t frames = 22050;
  std::vector<int32_t> blocks = {512};
  bool hostPlaying = false;
  bool timeInfo = true;
  std::vector<Note> notes = {};
};

const ParameterTable& table() {
  static const ParameterTable built = [] {
    ParameterTable t;
    buildParameterTable(t);
    return t;
  }();
  return built;
}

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
  const std::vector<drel::Program> programs = buildFactoryPrograms(table());
  std::vector<Setting> settings;
  const std::vector<float>& values = programs[static_cast<size_t>(k)].values;
  for (int32_t i = 0; i < table().count() && static_cast<size_t>(i) < values.size(); ++i) {
    if (table().descriptor(i).automatable) settings.push_back({i, values[static_cast<size_t>(i)]});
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
  list.push_back({"all-ten-96k", allTen, 96000.0, 48000});
  list.push_back({"all-ten-irregular-blocks", allTen, 44100.0, 22050, {1, 7, 32, 100, 513, 4096, 31, 33}});
  list.push_back({"all-ten-no-time", allTen, 44100.0, 22050, {256}, false, false});
  for (int32_t k = 0; k < 12; ++k) list.push_back({"program-" + std::to_string(k), program(k)});
  Scene host{"trigger-host", join(program(1), {{param::trigger, TriggerHost}})};
  host.hostPlaying = true;
  list.push_back(host);
  Scene gate{"trigger-gate", join(program(2), {{param::trigger, TriggerGate}})};
  gate.notes = {{3, 0x90}, {20, 0x80}, {25, 0x91}, {35, 0x81}};
  list.push_back(gate);
  Scene latch{"trigger-latch", join(program(3), {{param::trigger, TriggerLatch}})};
  latch.notes = {{5, 0x90}, {6, 0x80}, {30, 0x90}};
  latch.hostPlaying = true;
  list.push_back(latch);
  list.push_back({"trigger-free-swing", join(program(4), {free, {param::swing, 0.6f}})});
  return list;
}

// A tone and noise, the same for every scene.
void makeInput(int64_t start, int32_t frames, uint32_t& noise, float* left, float* right) {
  for (int32_t i = 0; i < frames; ++i) {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const float white = float(noise >> 8) / 16777216.0f - 0.5f;
    const float tone = 0.4f * float(std::sin(0.031 * double(start + i)));
    left[i] = tone + 0.3f * white;
    right[i] = 0.8f * tone - 0.2f * white;
  }
}

struct Renders {
  std::vector<float> vst;
  std::vector<float> lv2;
};

Renders render(const Scene& scene) {
  Renders out;
  std::string error;
  auto vst = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  EXPECT_NE(vst, nullptr) << error;
  lv2host::Host host(true, lv2host::WorkerMode::Immediate);
  auto lv2 = lv2host::makeFrizzet(host, scene.sampleRate);
  EXPECT_NE(lv2, nullptr);
  if (!vst || !lv2) return out;
  EXPECT_TRUE(vsthost::waitForLibraryWorker(*vst));
  vst->transport.provideTimeInfo = scene.timeInfo;
  vst->transport.tempo = 132.0;
  vst->transport.playing = scene.hostPlaying;
  vst->start(scene.sampleRate, 4096);
  for (const Setting& setting : scene.settings) {
    vst->setParameter(setting.index, table().descriptor(setting.index).toNormalized(setting.plain));
    lv2host::setPlain(*lv2, setting.index, setting.plain);
  }

  std::vector<float> inLeft(4096), inRight(4096), outLeft(4096), outRight(4096);
  uint32_t noise = 12345;
  int64_t done = 0;
  for (int block = 0; done < scene.frames; ++block) {
    const auto size = static_cast<int32_t>(
        std::min<int64_t>(scene.blocks[static_cast<size_t>(block) % scene.blocks.size()], scene.frames - done));
    makeInput(done, size, noise, inLeft.data(), inRight.data());
    std::copy_n(inLeft.data(), size, lv2->input(0));
    std::copy_n(inRight.data(), size, lv2->input(1));
    for (const Note& note : scene.notes) {
      if (note.block != block) continue;
      const uint8_t velocity = (note.status & 0xF0) == 0x90 ? 100 : 0;
      vst->sendMidi({{0, note.status, 60, velocity}});
      lv2->sendMidi(0, {note.status, 60, velocity});
    }
    if (scene.timeInfo) {
      lv2host::Position position;
      position.speed = vst->transport.playing ? 1.0 : 0.0;
      position.beat = vst->transport.ppqPos;
      position.beatsPerMinute = vst->transport.tempo;
      lv2->sendPosition(0, position);
    }
    float* inputs[] = {inLeft.data(), inRight.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    vst->process(inputs, outputs, size);
    lv2->run(static_cast<uint32_t>(size));
    for (int channel = 0; channel < 2; ++channel) {
      const float* vstOut = channel == 0 ? outLeft.data() : outRight.data();
      out.vst.insert(out.vst.end(), vstOut, vstOut + size);
      out.lv2.insert(out.lv2.end(), lv2->output(channel), lv2->output(channel) + size);
    }
    done += size;
  }
  return out;
}

// The first sample at which the renders differ in their bits, or -1.
int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<int64_t>(i);
  }
  return -1;
}

TEST(SameSound, TheLv2EditionRendersBitForBitWhatTheVst2EditionRenders) {
  for (const Scene& scene : scenes()) {
    const Renders renders = render(scene);
    ASSERT_FALSE(renders.vst.empty()) << scene.name;
    double energy = 0.0;
    for (const float sample : renders.vst) energy += double(sample) * double(sample);
    EXPECT_GT(energy, 0.0) << scene.name << ": silence compares too easily";
    const int64_t at = firstDifference(renders.vst, renders.lv2);
    EXPECT_EQ(at, -1) << scene.name << ": VST 2 " << renders.vst[size_t(std::max<int64_t>(at, 0))] << ", LV2 "
                      << renders.lv2[size_t(std::max<int64_t>(at, 0))];
  }
}

}  // namespace
