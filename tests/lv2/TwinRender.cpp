#include "tests/lv2/TwinRender.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/SceneInput.h"
#include "tools/vsthost/FrizzetWorker.h"

namespace fz::lv2host {
Renders renderTwins(const TwinScene& scene, const std::function<void(vsthost::LoadedPlugin&)>& setUpVst,
                    const std::function<std::unique_ptr<Instance>(Host&)>& makeLv2) {
  Renders out;
  std::string error;
  auto vst = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  EXPECT_NE(vst, nullptr) << error;
  Host host(true, WorkerMode::Immediate);
  std::unique_ptr<Instance> lv2 = makeLv2(host);
  EXPECT_NE(lv2, nullptr);
  if (!vst || !lv2) return out;
  EXPECT_TRUE(vsthost::waitForLibraryWorker(*vst));
  vst->transport.provideTimeInfo = scene.timeInfo;
  vst->transport.tempo = scene.tempo;
  vst->transport.playing = scene.hostPlaying;
  vst->start(scene.sampleRate, 4096);
  setUpVst(*vst);

  std::vector<float> inLeft(4096), inRight(4096), outLeft(4096), outRight(4096);
  uint32_t noise = 12345;
  int64_t done = 0;
  for (int block = 0; done < scene.frames; ++block) {
    const auto size = static_cast<int32_t>(
        std::min<int64_t>(scene.blocks[static_cast<size_t>(block) % scene.blocks.size()], scene.frames - done));
    fz::testing::makeSceneInput(done, size, noise, inLeft.data(), inRight.data());
    std::copy_n(inLeft.data(), size, lv2->input(0));
    std::copy_n(inRight.data(), size, lv2->input(1));
    for (const Note& note : scene.notes) {
      if (note.block != block) continue;
      const uint8_t velocity = (note.status & 0xF0) == 0x90 ? 100 : 0;
      vst->sendMidi({{0, note.status, 60, velocity}});
      lv2->sendMidi(0, {note.status, 60, velocity});
    }
    if (scene.timeInfo) {
      Position position;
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

int64_t firstDifference(const Renders& renders) {
  if (renders.vst.size() != renders.lv2.size()) return 0;
  for (size_t i = 0; i < renders.vst.size(); ++i) {
    if (std::memcmp(&renders.vst[i], &renders.lv2[i], sizeof(float)) != 0) return static_cast<int64_t>(i);
  }
  return -1;
}

bool hasSound(const std::vector<float>& samples) {
  for (const float sample : samples) {
    if (sample != 0.0f) return true;
  }
  return false;
}

}  // namespace fz::lv2host
