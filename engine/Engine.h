#pragma once
// The audio engine: the step sequencer and the chain of the ten effect devices.

#include <array>
#include <atomic>
#include <cstdint>
#include <tuple>
#include <utility>

#include "engine/DeviceSlot.h"
#include "engine/devices/Delay.h"
#include "engine/devices/Distortion.h"
#include "engine/devices/Gater.h"
#include "engine/devices/Lofi.h"
#include "engine/devices/Modulator.h"
#include "engine/devices/Module.h"
#include "engine/devices/Retrigger.h"
#include "engine/devices/Reverser.h"
#include "engine/devices/Shuffler.h"
#include "engine/devices/Stretcher.h"
#include "engine/devices/TapeStop.h"
#include "engine/devices/TestProbe.h"
#include "params/ParameterLayout.h"

namespace fz {

// The device classes, one per effect device kind, in DeviceType order after the Randomizer (which
// has none): the one line a new device joins in the engine.
using EngineDevices = std::tuple<fz::Modulator, fz::TapeStop, fz::Retrigger, fz::Reverser, fz::Stretcher, fz::Lofi,
                                 fz::Distortion, fz::Gater, fz::Delay, fz::Shuffler>;

template <size_t... i>
constexpr bool devicesInTypeOrder(std::index_sequence<i...>) {
  return ((std::tuple_element_t<i, EngineDevices>::kType == static_cast<int32_t>(i) + 1) && ...);
}
static_assert(std::tuple_size_v<EngineDevices> == kEffectDeviceCount &&
                  devicesInTypeOrder(std::make_index_sequence<std::tuple_size_v<EngineDevices>>()),
              "one device class per effect device kind, in DeviceType order");

class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Sizes the history buffers and the Delay line for the sample rate, then resets.
  void prepare(double sampleRate);
  // Clears signal and sequencer state as a transport restart should.
  void reset();
  // Processes frames samples of both channels in place. position is the host's musical
  // position of the first sample in beats; plain holds the 911 plain parameter values.
  void process(float* left, float* right, int32_t frames, const float* plain, bool playing, double tempo,
               double position);

  // The host's musical position frames samples after position, at the tempo process uses.
  double positionAfter(double position, int32_t frames, double tempo) const;

  // MIDI note bookkeeping fed by the plug-in's process entry.
  void noteOn();
  void noteOff();

  // Step being played, -1 when none; read by the library worker.
  std::atomic<int32_t> currentStep{-1};

 private:
  friend struct fz::testing::Probe;

  float sampleRate = 44100.0f;
  // Every device kind's slot in DeviceType order; the Randomizer's holds no device.
  std::array<DeviceSlot, kDeviceTypeCount> slots;

  EngineDevices devices;

  uint32_t randomState = 1;
  std::array<bool, kDeviceTypeCount> active{};
  std::array<bool, kDeviceTypeCount> triggered{};
  int32_t previousStep = -1;
  int32_t randomChoice = 0;
  int32_t heldNotes = 0;
  bool running = false;
  bool noteOnPending = false;
  bool latched = false;
  bool hostWasPlaying = false;
  double triggerPosition = 0.0;
  // The free-running position in beats is freePosition (the position at the last tempo change)
  // plus freeSamples samples at freeTempo. Counting samples instead of summing beat increments
  // keeps step times exact over long runs.
  double freePosition = 0.0;
  int64_t freeSamples = 0;
  double freeTempo = 120.0;

  // The free-running position of the next sample.
  double freeRunningPosition() const;
  // Continues the free-running position at a new tempo from where it stands.
  void setFreeTempo(double tempo);

  // The device kinds of the chain in the user's order, each at its first place only (a device
  // plays at its first slot): four bits each from the lowest, then zeros (no kind is 0).
  struct ChainOrder {
    uint64_t packed;
  };
  static_assert(kEffectDeviceCount < 16 && 4 * kEffectDeviceCount <= 64, "every kind in four bits");
  // The chain order of the last block and the bits of the order slots' values it came from; at
  // first those of a NaN in every slot, which places the first device only.
  std::array<uint32_t, kEffectDeviceCount> chainOrderBits = filledBits(0xFFFFFFFFu);
  ChainOrder chainOrder{1};
  static constexpr std::array<uint32_t, kEffectDeviceCount> filledBits(uint32_t bits) {
    std::array<uint32_t, kEffectDeviceCount> filled{};
    filled.fill(bits);
    return filled;
  }
  // The chain order for the order slots' values in plain, worked out anew only when they changed.
  const ChainOrder& currentChainOrder(const float* plain);
  // The sub-block as it entered the chain, for the master mix. It is copied before the first
  // device that changes the signal; until then the signal itself is the dry one.
  struct MasterDry {
    float* left;
    float* right;
    bool copied;
  };
  // The devices in the user's order over one sub-block, in place.
  void runChain(float* left, float* right, int32_t count, const float* plain, const ChainOrder& order,
                fz::DeviceContext& context, MasterDry& dry);
  // One device of the chain after its history: its start, its fade, then its insert or send path.
  void runChainDevice(int32_t t, DeviceSlot& slot, bool plays, float* left, float* right, int32_t count,
                      const float* plain, fz::DeviceContext& context, MasterDry& dry);
  // What follows every device: its output filter, pan and volume, and its share of the mix.
  struct OutputSettings {
    int32_t filterType;
    float mix;
    float pan;
    float gain;
  };
  static OutputSettings outputSettings(const float* block);
  static void runInsert(DeviceSlot& slot, float* left, float* right, int32_t count, fz::DeviceContext& context,
                        const Fade::Ramp& fade, const OutputSettings& output);
  // A send while it is heard or its tail still sounds.
  static void runSend(DeviceSlot& slot, float* left, float* right, int32_t count, fz::DeviceContext& context,
                      const Fade::Ramp& fade, const OutputSettings& output);
  // Master mix, volume, pan and soft clip over one sub-block, in place.
  void applyMasterStage(float* left, float* right, const MasterDry& dry, int32_t count, const float* plain) const;

  // The step clock, run at the start of every sub-block.
  void runStepClock(const float* plain, bool playing, double pos);
  void pickRandomDevice(const float* plain);
};

}  // namespace fz
