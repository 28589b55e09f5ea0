// Cost of an audio block through each edition's boundary, per stereo frame at 48 kHz: the VST 2
// plug-in's processReplacing (the host's time information at every block) against the LV2
// plug-in's run (a time:Position at every block), both loaded from their built libraries with
// the same values and input, with nothing playing and with the whole chain playing, for three
// block sizes. Their ratio is what the LV2 boundary adds: the look at 908 ports for changes, the
// atom sequences, the status outputs and the notifications.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/devices/Random.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "tools/lv2host/FrizzetInstance.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

constexpr double kRate = 48000.0;

// Free running; with the chain, every effect device plays its whole row fully wet.
std::vector<std::pair<int32_t, float>> settings(bool chain) {
  std::vector<std::pair<int32_t, float>> values = {{param::trigger, TriggerFree}};
  if (!chain) return values;
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
    values.emplace_back(deviceBlockIndex(d, block::mix), 1.0f);
    for (int32_t s = 0; s < kPatternLength; ++s) values.emplace_back(stepIndex(d, s), s == 0 ? StepStart : StepHold);
  }
  return values;
}

std::vector<float> noise(size_t count) {
  std::vector<float> samples(count);
  uint32_t state = 7;
  for (float& x : samples) x = 0.5f * (2.0f * unitRandom(state) - 1.0f);
  return samples;
}

void perFrame(benchmark::State& state, int32_t blockSize) {
  state.counters["per_frame"] = benchmark::Counter(double(state.iterations()) * blockSize,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(state.range(0) != 0 ? "full chain" : "nothing playing");
}

void vst2Block(benchmark::State& state) {
  const auto blockSize = static_cast<int32_t>(state.range(1));
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH);
  if (!plugin) {
    state.SkipWithError("the VST 2 plug-in does not load");
    return;
  }
  plugin->transport.playing = true;
  plugin->start(kRate, blockSize);
  ParameterTable table;
  buildParameterTable(table);
  for (const auto& [index, plain] : settings(state.range(0) != 0)) {
    plugin->setParameter(index, table.descriptor(index).toNormalized(plain));
  }
  const std::vector<float> input = noise(2 * static_cast<size_t>(blockSize));
  std::vector<float> inLeft(input.begin(), input.begin() + blockSize), inRight(input.begin() + blockSize, input.end());
  std::vector<float> outLeft(static_cast<size_t>(blockSize)), outRight(static_cast<size_t>(blockSize));
  float* inputs[] = {inLeft.data(), inRight.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  for (auto _ : state) {
    plugin->process(inputs, outputs, blockSize);
    benchmark::DoNotOptimize(outLeft.data());
    benchmark::ClobberMemory();
  }
  perFrame(state, blockSize);
}

void lv2Block(benchmark::State& state) {
  const auto blockSize = static_cast<int32_t>(state.range(1));
  static const lv2host::PluginLibrary library(FRIZZET_LV2_LIBRARY);
  lv2host::Host host(true, lv2host::WorkerMode::None);
  auto plugin = lv2host::makeFrizzet(host, library.descriptor(), FRIZZET_LV2_BUNDLE, kRate);
  if (!plugin) {
    state.SkipWithError("the LV2 plug-in does not load");
    return;
  }
  for (const auto& [index, plain] : settings(state.range(0) != 0)) lv2host::setPlain(*plugin, index, plain);
  const std::vector<float> input = noise(2 * static_cast<size_t>(blockSize));
  std::copy(input.begin(), input.begin() + blockSize, plugin->input(0));
  std::copy(input.begin() + blockSize, input.end(), plugin->input(1));
  lv2host::Position position;
  const double beatsPerBlock = blockSize / kRate * *position.beatsPerMinute / 60.0;
  for (auto _ : state) {
    plugin->sendPosition(0, position);
    plugin->run(static_cast<uint32_t>(blockSize));
    position.beat += beatsPerBlock;
    benchmark::DoNotOptimize(plugin->output(0));
    benchmark::ClobberMemory();
  }
  perFrame(state, blockSize);
}

void cases(benchmark::internal::Benchmark* b) {
  for (const int64_t chain : {0, 1}) {
    for (const int64_t blockSize : {32, 256, 2048}) b->Args({chain, blockSize});
  }
}

}  // namespace

BENCHMARK(vst2Block)->Apply(cases);
BENCHMARK(lv2Block)->Apply(cases);
