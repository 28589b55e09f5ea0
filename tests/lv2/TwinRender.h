#pragma once
// One scene rendered through both editions: the built VST 2 plug-in in the VST 2 test host and
// an LV2 instance in the LV2 test host, fed the same input, notes and block sizes. The LV2 host
// sends the position the VST 2 host reports at every block (or none where the VST 2 host gives
// no time information), so both see the same transport.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/lv2host/Lv2Host.h"
#include "tools/vsthost/VstHost.h"

namespace fz::lv2host {

struct Note {
  int block;
  uint8_t status;
};

struct TwinScene {
  double sampleRate = 44100.0;
  int32_t frames = 22050;
  std::vector<int32_t> blocks = {512};
  bool hostPlaying = false;
  bool timeInfo = true;
  double tempo = 132.0;
  std::vector<Note> notes = {};
};

struct Renders {
  std::vector<float> vst;  // left then right of each block
  std::vector<float> lv2;
};

// setUpVst runs after the VST 2 host's start; makeLv2 makes and sets up the activated instance.
Renders renderTwins(const TwinScene& scene, const std::function<void(vsthost::LoadedPlugin&)>& setUpVst,
                    const std::function<std::unique_ptr<Instance>(Host&)>& makeLv2);

// The first sample at which the renders differ in their bits, or -1.
int64_t firstDifference(const Renders& renders);
// Whether anything but silence came out.
bool hasSound(const std::vector<float>& samples);

}  // namespace fz::lv2host
