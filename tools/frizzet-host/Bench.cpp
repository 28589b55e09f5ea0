#include "tools/frizzet-host/Bench.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace fz::tool {

namespace {

constexpr double kPi = 3.14159265358979323846;

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The processing call over blocks of the signal, from the frame at which the last call stopped, for
// total frames; the CPU seconds of those calls.
class BlockFeed {
 public:
  BlockFeed(HostedPlugin& target, std::vector<std::vector<float>> stereo, int32_t frames)
      : plugin(target), signal(std::move(stereo)), blockSize(frames) {
    const size_t inputs = static_cast<size_t>(std::max(plugin.numInputs(), 2));
    const size_t outputs = static_cast<size_t>(std::max(plugin.numOutputs(), 2));
    silence.assign(static_cast<size_t>(blockSize), 0.0f);
    outputBuffers.assign(outputs, std::vector<float>(static_cast<size_t>(blockSize), 0.0f));
    inputPointers.assign(inputs, silence.data());
    for (size_t c = 0; c < outputs; ++c) outputPointers.push_back(outputBuffers[c].data());
  }

  double run(int64_t total) {
    const size_t length = signal.front().size();
    const double before = threadSeconds();
    for (int64_t done = 0; done < total;) {
      const auto frames = static_cast<int32_t>(std::min<int64_t>(blockSize, total - done));
      if (position + static_cast<size_t>(frames) > length) position = 0;
      inputPointers[0] = signal[0].data() + position;
      inputPointers[1] = signal[1].data() + position;
      plugin.process(inputPointers.data(), outputPointers.data(), frames);
      position += static_cast<size_t>(frames);
      done += frames;
    }
    return threadSeconds() - before;
  }

 private:
  HostedPlugin& plugin;
  std::vector<std::vector<float>> signal;
  int32_t blockSize;
  size_t position = 0;
  std::vector<float> silence;  // the inputs beyond the first two
  std::vector<std::vector<float>> outputBuffers;
  std::vector<float*> inputPointers;
  std::vector<float*> outputPointers;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

}  // namespace

std::vector<std::vector<float>> benchSignal(size_t frames, double sampleRate) {
  std::vector<std::vector<float>> signal(2, std::vector<float>(frames, 0.0f));
  uint32_t noise = 0x2545F491u;
  for (size_t n = 0; n < frames; ++n) {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const double white = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
    const double t = static_cast<double>(n) / sampleRate;
    signal[0][n] = static_cast<float>(0.4 * std::sin(2.0 * kPi * 220.0 * t) + 0.3 * white);
    signal[1][n] = static_cast<float>(0.4 * std::sin(2.0 * kPi * 330.0 * t) - 0.2 * white);
  }
  return signal;
}

BenchResult benchPlugin(HostedPlugin& plugin, const BenchPlan& plan) {
  // A second of signal, whole blocks long, played over and over.
  const auto block = static_cast<size_t>(plan.blockSize);
  const size_t blocks = (static_cast<size_t>(std::ceil(plan.sampleRate)) + block - 1) / block;
  BlockFeed feed(plugin, benchSignal(blocks * block, plan.sampleRate), plan.blockSize);

  const auto framesPerRun = std::max<int64_t>(std::llround(plan.seconds * plan.sampleRate), 1);
  feed.run(std::min<int64_t>(framesPerRun, std::llround(plan.sampleRate)));
  BenchResult result;
  for (int32_t r = 0; r < plan.runs; ++r)
    result.nanosecondsPerFrame.push_back(1e9 * feed.run(framesPerRun) / static_cast<double>(framesPerRun));
  result.median = median(result.nanosecondsPerFrame);
  result.fastest = *std::min_element(result.nanosecondsPerFrame.begin(), result.nanosecondsPerFrame.end());
  result.slowest = *std::max_element(result.nanosecondsPerFrame.begin(), result.nanosecondsPerFrame.end());
  result.realTimeShare = result.median * 1e-9 * plan.sampleRate;
  return result;
}

}  // namespace fz::tool
