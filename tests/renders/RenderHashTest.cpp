// Renders a fixed set of scenes through the built plug-in and compares a hash of every output
// with the hashes checked in for this processor: a change that is meant to keep the sound (a
// refactor, an optimisation) must keep every render bit-identical. Each processor has its own set;
// with the elementary functions of math/ (no libm call that rounds) all three agree today.
//
// After a change that is meant to change the sound, write the hashes anew with
// FRIZZET_WRITE_RENDER_HASHES=1 (in every build: native, aarch64 and armhf) and say why.
// FRIZZET_RENDER_DUMP_DIR=DIR also writes each scene's samples (the blocks' left then right
// channels, 32-bit floats) to DIR/NAME.f32, for scripts/compare-renders.py to set a render beside
// an earlier one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/renders/RenderScenes.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

using Scene = renderscenes::Scene<vsthost::LoadedPlugin>;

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

uint64_t render(const Scene& scene) {
  const std::vector<float> all = renderscenes::renderScene(scene, FRIZZET_PLUGIN_PATH);
  if (const char* dumpDir = std::getenv("FRIZZET_RENDER_DUMP_DIR")) {
    std::ofstream(std::string(dumpDir) + "/" + scene.name + ".f32", std::ios::binary)
        .write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size() * sizeof(float)));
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
  const std::vector<Scene> list = renderscenes::scenes<vsthost::LoadedPlugin>(probe->numPrograms());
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
