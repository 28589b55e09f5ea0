// Renders a fixed set of scenes through the built plug-in and compares a hash of every output
// with the hashes checked in for this processor: a change that is meant to keep the sound (a
// refactor, an optimisation) must keep every render bit-identical. The math libraries may differ
// in the last bit between processors, so each has its own set.
//
// After a change that is meant to change the sound, write the hashes anew with
// FRIZZET_WRITE_RENDER_HASHES=1 (in every build: native, aarch64 and armhf) and say why.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "tests/support/SceneInput.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

namespace {

#if defined(__aarch64__)
constexpr const char* kProcessor = "aarch64";
#elif defined(__arm__)
constexpr const char* kProcessor = "armhf";
#elif defined(__x86_64__)
constexpr const char* kProcessor = "x86_64";
#else
constexpr const char* kProcessor = "other";
#endif

std::string hashFile() { return std::string(FRIZZET_RENDER_HASH_DIR) + "/render-hashes-" + kProcessor + ".txt"; }

// 64-bit FNV-1a over the bit patterns of the samples.
uint64_t hashSamples(const std::vector<float>& samples) {
  uint64_t hash = 1469598103934665603ull;
  for (const float sample : samples) {
    uint32_t bits = 0;
    std::memcpy(&bits, &sample, sizeof bits);
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (bits >> shift) & 0xFFu;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

struct Scene {
  std::string name;
  std::function<void(vsthost::LoadedPlugin&)> setUp;
  double sampleRate = 44100.0;
  double seconds = 0.5;
  std::vector<int32_t> blocks = {512};  // block sizes, used in turn
  bool hostPlaying = false;
  std::vector<std::pair<int, uint8_t>> notes = {};  // (block number, status) of note messages
};

float choice(int32_t index, int32_t count) { return float(index) / float(count - 1); }

void setTrigger(vsthost::LoadedPlugin& plugin, TriggerMode mode) {
  plugin.setParameter(param::trigger, choice(mode, 4));
}

// A Start every fourth step and Holds between them, in the device's own row.
void playRow(vsthost::LoadedPlugin& plugin, int32_t device) {
  for (int32_t s = 0; s < kPatternLength; ++s) {
    plugin.setParameter(stepIndex(device, s), choice(s % 4 == 0 ? StepStart : StepHold, 3));
  }
}

// Every entry of the device's block, the choice slots at their last choice and the Filter at
// band stop when high, or everything at 0.
void setCorner(vsthost::LoadedPlugin& plugin, int32_t device, float value) {
  for (int32_t c = 0; c < kDeviceBlockSize; ++c) plugin.setParameter(deviceBlockIndex(device, c), value);
  plugin.setParameter(deviceBlockIndex(device, block::weight), 1.0f);
  plugin.setParameter(deviceBlockIndex(device, block::mix), 1.0f);
  plugin.setParameter(deviceBlockIndex(device, block::volume), 0.5f);
}

std::vector<Scene> scenes(int32_t programCount) {
  std::vector<Scene> list;
  list.push_back({"nothing-playing", [](vsthost::LoadedPlugin& p) { setTrigger(p, TriggerFree); }});
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
    const std::string tag = kDeviceTags[d];
    list.push_back({tag + "-defaults", [d](vsthost::LoadedPlugin& p) {
                      setTrigger(p, TriggerFree);
                      playRow(p, d);
                    }});
    for (const float corner : {0.0f, 1.0f}) {
      list.push_back({tag + (corner > 0.5f ? "-high" : "-low"), [d, corner](vsthost::LoadedPlugin& p) {
                        setTrigger(p, TriggerFree);
                        playRow(p, d);
                        setCorner(p, d, corner);
                      }});
    }
  }
  const auto allTen = [](vsthost::LoadedPlugin& p) {
    setTrigger(p, TriggerFree);
    for (int32_t t = 0; t < kDeviceTypeCount; ++t) playRow(p, t);
    for (int32_t d = 1; d <= kEffectDeviceCount; ++d) p.setParameter(deviceBlockIndex(d, block::mix), 1.0f);
  };
  list.push_back({"all-ten", allTen});
  list.push_back({"all-ten-96k", allTen, 96000.0});
  list.push_back({"all-ten-irregular-blocks", allTen, 44100.0, 0.5, {1, 7, 32, 100, 513, 4096, 31, 33}});
  for (int32_t k = 0; k < programCount; ++k) {
    list.push_back({"program-" + std::to_string(k), [k](vsthost::LoadedPlugin& p) { p.setProgram(k); }});
  }
  list.push_back({"program-0-96k", [](vsthost::LoadedPlugin& p) { p.setProgram(0); }, 96000.0});
  Scene host{"trigger-host", [](vsthost::LoadedPlugin& p) {
               p.setProgram(1);
               setTrigger(p, TriggerHost);
             }};
  host.hostPlaying = true;
  list.push_back(host);
  Scene gate{"trigger-gate", [](vsthost::LoadedPlugin& p) {
               p.setProgram(2);
               setTrigger(p, TriggerGate);
             }};
  gate.notes = {{3, 0x90}, {20, 0x80}, {25, 0x91}, {35, 0x81}};
  list.push_back(gate);
  Scene latch{"trigger-latch", [](vsthost::LoadedPlugin& p) {
                p.setProgram(3);
                setTrigger(p, TriggerLatch);
              }};
  latch.notes = {{5, 0x90}, {6, 0x80}, {30, 0x90}};
  latch.hostPlaying = true;
  list.push_back(latch);
  list.push_back({"trigger-free-swing", [](vsthost::LoadedPlugin& p) {
                    p.setProgram(4);
                    setTrigger(p, TriggerFree);
                    p.setParameter(param::swing, 0.6f);
                  }});
  return list;
}

uint64_t render(const Scene& scene) {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  EXPECT_NE(plugin, nullptr) << error;
  if (!plugin) return 0;
  EXPECT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  plugin->transport.tempo = 132.0;
  plugin->transport.playing = scene.hostPlaying;
  plugin->start(scene.sampleRate, 4096);
  scene.setUp(*plugin);

  // A tone and noise, the same for every scene.
  const auto frames = static_cast<int64_t>(scene.seconds * scene.sampleRate);
  std::vector<float> inLeft(4096), inRight(4096), outLeft(4096), outRight(4096), all;
  uint32_t noise = 12345;
  int64_t done = 0;
  for (int block = 0; done < frames; ++block) {
    const int32_t size =
        static_cast<int32_t>(std::min<int64_t>(scene.blocks[size_t(block) % scene.blocks.size()], frames - done));
    makeSceneInput(done, size, noise, inLeft.data(), inRight.data());
    for (const auto& [at, status] : scene.notes) {
      if (at == block) plugin->sendMidi({{0, status, 60, uint8_t((status & 0xF0) == 0x90 ? 100 : 0)}});
    }
    float* inputs[] = {inLeft.data(), inRight.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    plugin->process(inputs, outputs, size);
    all.insert(all.end(), outLeft.begin(), outLeft.begin() + size);
    all.insert(all.end(), outRight.begin(), outRight.begin() + size);
    done += size;
  }
  return hashSamples(all);
}

std::map<std::string, std::string> readHashes() {
  std::map<std::string, std::string> hashes;
  std::ifstream in(hashFile());
  std::string name, hash;
  while (in >> name >> hash) hashes[name] = hash;
  return hashes;
}

std::string hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

TEST(RenderHashes, EveryRenderIsBitIdenticalToItsCheckedInHash) {
  std::string error;
  auto probe = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(probe, nullptr) << error;
  const std::vector<Scene> list = scenes(probe->numPrograms());
  probe.reset();

  const bool write = std::getenv("FRIZZET_WRITE_RENDER_HASHES") != nullptr;
  const std::map<std::string, std::string> expected = readHashes();
  std::ostringstream written;
  for (const Scene& scene : list) {
    const std::string hash = hex(render(scene));
    written << scene.name << ' ' << hash << '\n';
    if (write) continue;
    const auto found = expected.find(scene.name);
    if (found == expected.end()) {
      ADD_FAILURE() << scene.name << ": no hash in " << hashFile();
    } else {
      EXPECT_EQ(hash, found->second) << scene.name << " sounds different";
    }
  }
  if (write) {
    std::ofstream(hashFile()) << written.str();
    std::printf("wrote %zu hashes to %s\n", list.size(), hashFile().c_str());
  } else {
    EXPECT_EQ(expected.size(), list.size()) << "hashes of scenes that no longer exist in " << hashFile();
  }
}

}  // namespace
