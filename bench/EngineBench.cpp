// Cost of the engine per stereo frame at 48 kHz: nothing playing, each device alone, and the
// whole chain, for three block sizes.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/devices/Random.h"
#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "plugin/FloatingPointMode.h"

using namespace fz;

namespace {

constexpr int32_t kNothing = 0;
constexpr int32_t kFullChain = kDeviceTypeCount;  // scenarios 1..10 are the devices alone

std::string scenarioName(int32_t scenario) {
  if (scenario == kNothing) return "nothing playing";
  if (scenario == kFullChain) return "full chain";
  return std::string(kDeviceNames[scenario]) + " alone";
}

// Default values, Free running, every device in the chain and fully wet; the rows of the devices
// that play hold for the whole pattern.
std::array<float, kParameterCount> scenarioValues(int32_t scenario) {
  ParameterTable table;
  buildParameterTable(table);
  std::array<float, kParameterCount> plain{};
  for (int32_t i = 0; i < table.count() && i < kParameterCount; ++i) plain[size_t(i)] = table.plain(i);
  plain[param::trigger] = TriggerFree;
  plain[param::loop] = 1.0f;
  for (int32_t n = 1; n <= kEffectDeviceCount; ++n) plain[size_t(orderSlotIndex(n))] = float(n - 1);
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    plain[size_t(muteIndex(t))] = 0.0f;
    const bool plays = scenario == kFullChain ? t != DeviceType::Randomizer : t == scenario && t != kNothing;
    for (int32_t s = 0; s < kPatternLength; ++s) {
      plain[size_t(stepIndex(t, s))] = plays ? float(s == 0 ? StepStart : StepHold) : float(StepOff);
    }
    if (t >= 1) plain[size_t(deviceBlockIndex(t, block::mix))] = 1.0f;
  }
  return plain;
}

void engineCost(benchmark::State& state) {
  const auto scenario = static_cast<int32_t>(state.range(0));
  const auto blockSize = static_cast<int32_t>(state.range(1));
  state.SetLabel(scenarioName(scenario));
  const std::array<float, kParameterCount> plain = scenarioValues(scenario);
  auto engine = std::make_unique<Engine>();
  engine->prepare(48000.0);

  const auto frames = static_cast<size_t>(blockSize);
  std::vector<float> input(2 * frames), left(frames), right(frames);
  uint32_t noise = 7;
  for (float& x : input) x = 0.5f * (2.0f * unitRandom(noise) - 1.0f);
  // As in the plug-in's block wrapper.
  const drel::ScopedFlushToZero flushToZero;
  for (auto _ : state) {
    std::copy(input.begin(), input.begin() + blockSize, left.begin());
    std::copy(input.begin() + blockSize, input.end(), right.begin());
    engine->process(left.data(), right.data(), blockSize, plain.data(), false, 120.0, 0.0);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_frame"] = benchmark::Counter(double(state.iterations()) * blockSize,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void scenarios(benchmark::internal::Benchmark* b) {
  for (int32_t scenario = kNothing; scenario <= kFullChain; ++scenario) {
    for (const int64_t blockSize : {32, 256, 2048}) b->Args({scenario, blockSize});
  }
}

}  // namespace

BENCHMARK(engineCost)->Apply(scenarios)->ArgNames({"scenario", "block"});

BENCHMARK_MAIN();
