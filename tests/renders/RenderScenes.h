#pragma once
// The fixed scenes of the render hashes, for any test host with the calls of tools/vsthost's VST 2
// host (the VST 3 test host has them too), and the loop that renders one: each device alone at its
// defaults and at its corners, all ten, every factory program, irregular blocks, 96 kHz, every
// trigger mode, automation, programs, chunks and rates between blocks, tempo changes, hostile
// input and library loads.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "tests/support/SceneInput.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"

namespace fz::renderscenes {

template <typename Host>
struct Scene {
  std::string name;
  std::function<void(Host&)> setUp;
  double sampleRate = 44100.0;
  double seconds = 0.5;
  std::vector<int32_t> blocks = {512};  // block sizes, used in turn
  bool hostPlaying = false;
  std::vector<std::pair<int, uint8_t>> notes = {};  // (block number, status) of note messages
  // What the host does before a block (by number) beyond sending notes: automation, programs,
  // chunks, rates.
  std::function<void(Host&, int)> beforeBlock = {};
  // Samples that are not numbers, infinities, huge values, denormals and negative zeros now and
  // then among the input.
  bool hostileInput = false;
  // A bank file of the preset library the plug-in finds (empty: the empty library of the tests).
  std::string libraryBank = {};
};

inline float choice(int32_t index, int32_t count) { return float(index) / float(count - 1); }

template <typename Host>
void setTrigger(Host& plugin, TriggerMode mode) {
  plugin.setParameter(param::trigger, choice(mode, 4));
}

// A Start every fourth step and Holds between them, in the device's own row.
template <typename Host>
void playRow(Host& plugin, int32_t device) {
  for (int32_t s = 0; s < kPatternLength; ++s) {
    plugin.setParameter(stepIndex(device, s), choice(s % 4 == 0 ? StepStart : StepHold, 3));
  }
}

// Every entry of the device's block, the choice slots at their last choice and the Filter at
// band stop when high, or everything at 0.
template <typename Host>
void setCorner(Host& plugin, int32_t device, float value) {
  for (int32_t c = 0; c < kDeviceBlockSize; ++c) plugin.setParameter(deviceBlockIndex(device, c), value);
  plugin.setParameter(deviceBlockIndex(device, block::weight), 1.0f);
  plugin.setParameter(deviceBlockIndex(device, block::mix), 1.0f);
  plugin.setParameter(deviceBlockIndex(device, block::volume), 0.5f);
}

// Whether a host may write the parameter in a render whose sound is fixed: not Bank and Program
// (which wake the library worker), the randomizing triggers and Dice (whose generator the worker
// seeds from the clock) or the status values.
inline bool freelyAutomatable(int32_t index) {
  if (index == param::bank || index == param::program) return false;
  if (index >= param::randScene && index <= param::clear) return false;
  if (index >= param::loaded && index <= param::active) return false;
  return index < diceIndex(0) || index > diceIndex(kDeviceTypeCount - 1);
}

// Between blocks, a few parameters drawn at random (with a fixed seed) get values drawn from the
// ends, the middle and anywhere; some values come back to what they were, some blocks see no
// change, and every fifth batch is written from another thread that has ended before the block.
template <typename Host>
void automateAtRandom(Host& plugin, int block) {
  uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(block * 2654435761u);
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  const float values[] = {0.0f, 1.0f, 0.5f, 0.25f, 0.75f};
  std::vector<std::pair<int32_t, float>> changes;
  const uint32_t count = next() % 4;
  for (uint32_t c = 0; c < count; ++c) {
    const auto index = static_cast<int32_t>(next() % kParameterCount);
    if (!freelyAutomatable(index)) continue;
    const uint32_t pick = next() % 8;
    changes.push_back({index, pick < 5 ? values[pick] : float(next() >> 8) / 16777216.0f});
  }
  // The master section and a device's output stage often, since they shape every sample.
  if (block % 3 == 0) changes.push_back({int32_t(next() % 4), values[next() % 5]});
  if (block % 4 == 1) {
    const int32_t device = 1 + int32_t(next() % kEffectDeviceCount);
    changes.push_back({deviceBlockIndex(device, int32_t(next() % block::firstSlot)), values[next() % 5]});
  }
  const auto write = [&plugin, &changes] {
    for (const auto& [index, value] : changes) plugin.setParameter(index, value);
  };
  if (block % 5 == 4) {
    std::thread(write).join();
  } else {
    write();
  }
}

template <typename Host>
std::vector<Scene<Host>> scenes(int32_t programCount) {
  std::vector<Scene<Host>> list;
  list.push_back({"nothing-playing", [](Host& p) { setTrigger(p, TriggerFree); }});
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
    const std::string tag = kDeviceTags[d];
    list.push_back({tag + "-defaults", [d](Host& p) {
                      setTrigger(p, TriggerFree);
                      playRow(p, d);
                    }});
    for (const float corner : {0.0f, 1.0f}) {
      list.push_back({tag + (corner > 0.5f ? "-high" : "-low"), [d, corner](Host& p) {
                        setTrigger(p, TriggerFree);
                        playRow(p, d);
                        setCorner(p, d, corner);
                      }});
    }
  }
  const auto allTen = [](Host& p) {
    setTrigger(p, TriggerFree);
    for (int32_t t = 0; t < kDeviceTypeCount; ++t) playRow(p, t);
    for (int32_t d = 1; d <= kEffectDeviceCount; ++d) p.setParameter(deviceBlockIndex(d, block::mix), 1.0f);
  };
  list.push_back({"all-ten", allTen});
  list.push_back({"all-ten-96k", allTen, 96000.0});
  list.push_back({"all-ten-irregular-blocks", allTen, 44100.0, 0.5, {1, 7, 32, 100, 513, 4096, 31, 33}});
  for (int32_t k = 0; k < programCount; ++k) {
    list.push_back({"program-" + std::to_string(k), [k](Host& p) { p.setProgram(k); }});
  }
  list.push_back({"program-0-96k", [](Host& p) { p.setProgram(0); }, 96000.0});
  Scene<Host> host{"trigger-host", [](Host& p) {
                     p.setProgram(1);
                     setTrigger(p, TriggerHost);
                   }};
  host.hostPlaying = true;
  list.push_back(host);
  Scene<Host> gate{"trigger-gate", [](Host& p) {
                     p.setProgram(2);
                     setTrigger(p, TriggerGate);
                   }};
  gate.notes = {{3, 0x90}, {20, 0x80}, {25, 0x91}, {35, 0x81}};
  list.push_back(gate);
  Scene<Host> latch{"trigger-latch", [](Host& p) {
                      p.setProgram(3);
                      setTrigger(p, TriggerLatch);
                    }};
  latch.notes = {{5, 0x90}, {6, 0x80}, {30, 0x90}};
  latch.hostPlaying = true;
  list.push_back(latch);
  list.push_back({"trigger-free-swing", [](Host& p) {
                    p.setProgram(4);
                    setTrigger(p, TriggerFree);
                    p.setParameter(param::swing, 0.6f);
                  }});

  // Each device's output stage away from its defaults: every filter type, cutoffs, pans and
  // volumes, the master section too.
  list.push_back({"all-ten-output-stages", [allTen](Host& p) {
                    allTen(p);
                    for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
                      p.setParameter(deviceBlockIndex(d, block::filter), choice(d % 5, 5));
                      p.setParameter(deviceBlockIndex(d, block::cutoff), 0.1f * float(d));
                      p.setParameter(deviceBlockIndex(d, block::q), 0.05f * float(d));
                      p.setParameter(deviceBlockIndex(d, block::pan), 0.1f * float(d - 1));
                      p.setParameter(deviceBlockIndex(d, block::volume), d == 4 ? 0.0f : 0.09f * float(d));
                      p.setParameter(deviceBlockIndex(d, block::mix), d == 6 ? 0.0f : 1.0f - 0.05f * float(d));
                    }
                    p.setParameter(param::mix, 0.7f);
                    p.setParameter(param::volume, 0.45f);
                    p.setParameter(param::pan, 0.3f);
                    p.setParameter(param::softClip, 1.0f);
                  }});
  // Automation between blocks of changing sizes, on top of a factory program and of all ten.
  Scene<Host> automated{
      "automation-program-6", [](Host& p) { p.setProgram(6); }, 44100.0, 1.0, {64, 1, 300, 32, 777, 128, 33}};
  automated.beforeBlock = automateAtRandom<Host>;
  list.push_back(automated);
  Scene<Host> automatedAll{"automation-all-ten", allTen, 48000.0, 1.0, {256, 31, 512, 2048, 100}};
  automatedAll.beforeBlock = automateAtRandom<Host>;
  list.push_back(automatedAll);
  // Programs, chunks, rates and block sizes changing between blocks.
  // A chunk of program 5 under all ten's rows, then programs and that chunk in turn.
  const auto chunk = std::make_shared<std::vector<uint8_t>>();
  Scene<Host> restores{"programs-and-chunks-mid-render",
                       [allTen, chunk](Host& p) {
                         p.setProgram(5);
                         *chunk = p.getChunk();
                         allTen(p);
                       },
                       44100.0,
                       1.0,
                       {256}};
  restores.beforeBlock = [chunk](Host& p, int block) {
    if (block == 30) p.setProgram(8);
    if (block == 60) p.setChunk(*chunk);
    if (block == 90) p.setProgram(11);
    if (block == 120) p.setChunk(*chunk);
    if (block == 140) p.setParameter(deviceBlockIndex(DeviceType::Delay, block::mix), 0.0f);
  };
  list.push_back(restores);
  Scene<Host> rates{"rates-mid-render", [](Host& p) { p.setProgram(9); }, 44100.0, 1.0, {512, 300}};
  rates.beforeBlock = [](Host& p, int block) {
    if (block == 20) {
      p.suspend();
      p.setSampleRate(96000.0);
      p.setBlockSize(1024);
      p.resume();
    }
    if (block == 45) p.setSampleRate(22050.0);  // a host that changes the rate without suspending
    if (block == 70) {
      p.suspend();
      p.setSampleRate(44100.0);
      p.resume();
    }
  };
  list.push_back(rates);
  // The host's tempo changing while it plays, which moves every tempo-synced time.
  Scene<Host> tempos{"tempo-changes-mid-render", [allTen](Host& p) {
                       allTen(p);
                       setTrigger(p, TriggerHost);
                     }};
  tempos.seconds = 1.0;
  tempos.blocks = {256, 100};
  tempos.hostPlaying = true;
  tempos.beforeBlock = [](Host& p, int block) {
    const double changes[] = {132.0, 90.0, 174.5, 60.0, 240.0};
    if (block % 25 == 24) p.transport.tempo = changes[(block / 25) % 5];
  };
  list.push_back(tempos);
  // The Delay alone at tempos so high that its times fall below a sub-block and climb above one
  // again, gliding fast and slow, with its sides apart and the feedback up.
  Scene<Host> shortDelays{"delay-short-times", [](Host& p) {
                            setTrigger(p, TriggerFree);
                            playRow(p, DeviceType::Delay);
                            const auto slot = [&p](DelaySlot s, float value) {
                              p.setParameter(deviceParameterIndex(DeviceType::Delay, slotNumber(s)), value);
                            };
                            slot(DelaySlot::Time, 1.0f);
                            slot(DelaySlot::Timing, choice(TimingFree, 4));
                            slot(DelaySlot::Feedback, 1.0f);
                            slot(DelaySlot::Slew, 1.0f);
                          }};
  shortDelays.seconds = 1.0;
  shortDelays.blocks = {64, 32, 7};
  shortDelays.beforeBlock = [](Host& p, int block) {
    const double speeds[] = {6000.0, 132.0, 9000.0, 3000.0};
    if (block % 60 == 0) p.transport.tempo = speeds[(block / 60) % 4];
    const int32_t slew = deviceParameterIndex(DeviceType::Delay, slotNumber(DelaySlot::Slew));
    const int32_t spread = deviceParameterIndex(DeviceType::Delay, slotNumber(DelaySlot::Spread));
    if (block % 90 == 45) p.setParameter(slew, block % 180 == 45 ? 0.3f : 1.0f);
    if (block % 70 == 35) p.setParameter(spread, block % 140 == 35 ? 0.0f : 0.85f);
  };
  list.push_back(shortDelays);
  // Numbers that are not numbers and other hostile samples in the input.
  for (const bool everything : {false, true}) {
    Scene<Host> hostile{everything ? "hostile-input-all-ten" : "hostile-input-nothing-playing",
                        everything ? std::function<void(Host&)>(allTen) : [](Host& p) { setTrigger(p, TriggerFree); }};
    hostile.hostileInput = true;
    list.push_back(hostile);
  }
  // Library programs that the worker loads from its own thread between blocks, and a Clear it
  // serves.
  Scene<Host> library{"library-loads-mid-render", [allTen](Host& p) { allTen(p); }, 44100.0, 1.0, {512}};
  library.libraryBank =
      fz::testing::bankText({fz::testing::markedProgram("First", "0.3"), fz::testing::markedProgram("Second", "0.8")});
  library.beforeBlock = [](Host& p, int block) {
    const auto select = [&p](int32_t program) {
      p.setParameter(param::program, float(program - 1) / 15.0f);
      EXPECT_TRUE(waitForLibraryWorker(p));
    };
    if (block == 20) select(2);
    if (block == 40) select(1);
    if (block == 60) {
      p.setParameter(param::clear, 1.0f);
      EXPECT_TRUE(waitForLibraryWorker(p));
    }
  };
  list.push_back(library);
  return list;
}

// Every 97th sample of the input, in turn, one of these.
inline float hostileSample(int64_t n) {
  const float samples[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           1e30f,
                           -0.0f,
                           1e-40f,
                           -3.5f};
  return samples[(n / 97) % 7];
}

// The library the plug-in searches, from its creation until the end of the scene.
class SceneLibrary {
 public:
  explicit SceneLibrary(const std::string& bank) {
    if (bank.empty()) return;
    const char* old = std::getenv("FZ_SK_PATH");
    if (old != nullptr) previous = old;
    folder.write("Kit.skbnk", bank);
    setenv("FZ_SK_PATH", folder.path().c_str(), 1);
    active = true;
  }
  ~SceneLibrary() {
    if (!active) return;
    if (previous.empty()) {
      unsetenv("FZ_SK_PATH");
    } else {
      setenv("FZ_SK_PATH", previous.c_str(), 1);
    }
  }
  SceneLibrary(const SceneLibrary&) = delete;
  SceneLibrary& operator=(const SceneLibrary&) = delete;

 private:
  fz::testing::TempFolder folder;
  std::string previous;
  bool active = false;
};

// The scene's output, the left then the right channel of every block, from the plug-in at path.
template <typename Host>
std::vector<float> renderScene(const Scene<Host>& scene, const std::string& path) {
  const SceneLibrary library(scene.libraryBank);
  std::string error;
  auto plugin = Host::load(path, &error);
  EXPECT_NE(plugin, nullptr) << error;
  if (!plugin) return {};
  EXPECT_TRUE(waitForLibraryWorker(*plugin));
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
    fz::testing::makeSceneInput(done, size, noise, inLeft.data(), inRight.data());
    if (scene.hostileInput) {
      for (int32_t i = 0; i < size; ++i) {
        if ((done + i) % 97 == 0) inLeft[size_t(i)] = hostileSample(done + i);
        if ((done + i) % 97 == 40) inRight[size_t(i)] = hostileSample(done + i + 97 * 3);
      }
    }
    if (scene.beforeBlock) scene.beforeBlock(*plugin, block);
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
  return all;
}

}  // namespace fz::renderscenes
