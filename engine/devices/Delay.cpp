#include "engine/devices/Delay.h"

#include <algorithm>
#include <cmath>

namespace fz {

namespace {

constexpr double kLineSeconds = 8.5;
constexpr int32_t kLineGuard = 8;  // the delay time stays this far inside the line
constexpr float kMaximumFeedback = 0.98f;
constexpr float kSilence = 0.00001f;

int32_t lineLengthFor(float sampleRate) {
  return ringLength(std::floor(bufferedRate(double(sampleRate)) * kLineSeconds));
}

// The line's sample at position n while position next is being written: the slot holds the
// newest position written there, and positions written before validFrom hold silence.
float lineSample(const float* line, int32_t mask, int64_t n, int64_t next, int64_t validFrom) {
  const int64_t written = n < next ? n : n - (int64_t(mask) + 1);
  return written < validFrom ? 0.0f : line[n & mask];
}

// Linear interpolation at fractional position p.
float readLine(const float* line, int32_t mask, double p, int64_t next, int64_t validFrom) {
  const double j = std::floor(p);
  const float f = float(p - j);
  const auto index = int64_t(j);
  const float a = lineSample(line, mask, index, next, validFrom);
  const float b = lineSample(line, mask, index + 1, next, validFrom);
  return a + (b - a) * f;
}

// What enters the line is soft clipped, so the feedback loop cannot run away; a NaN is dropped
// rather than left to recirculate.
float lineInput(float x) {
  const float w = softClip(x);
  return w == w ? w : 0.0f;
}
}  // namespace

void Delay::prepare(float sampleRate) {
  const int32_t length = lineLengthFor(sampleRate);
  // Both lines are allocated before anything changes, so a failed allocation leaves the device
  // as it was.
  std::vector<float> left(size_t(length), 0.0f);
  std::vector<float> right(size_t(length), 0.0f);
  lineLeft.swap(left);
  lineRight.swap(right);
  lineMask = length - 1;
  validFrom = writeIndex;
  quietSamples = length;
  peak = 0.0f;
}

void Delay::reset() {
  validFrom = writeIndex;
  peak = 0.0f;
  quietSamples = int64_t(lineMask) + 1;
}

Delay::Settings Delay::settingsFor(const DeviceContext& context) {
  Settings settled{};
  settled.time = stepTime(context, DelaySlot::Time);
  // Slew 0: 0.00001 per sample, a glide of many seconds; Slew 1: 0.1 per sample.
  settled.glide = std::pow(10000.0, double(deviceParameter(context, DelaySlot::Slew))) * 0.00001;
  // Away from the middle, Spread makes one side's time up to 1.5 times longer.
  const float s = 2.0f * (deviceParameter(context, DelaySlot::Spread) - 0.5f);
  settled.factorLeft = 1.0 + 0.5 * double(std::max(-s, 0.0f));
  settled.factorRight = 1.0 + 0.5 * double(std::max(s, 0.0f));
  return settled;
}

void Delay::processDelay(float* left, float* right, int32_t count, const DeviceContext& context, float inputLevel) {
  peak = 0.0f;
  if (count < 1) return;
  if (lineLeft.empty()) {  // not prepared: nothing to delay, so nothing comes out
    std::fill(left, left + count, 0.0f);
    std::fill(right, right + count, 0.0f);
    return;
  }
  const Settings& settled = settings.get(context, settingsFor);
  const double maxDelay = double(lineMask - kLineGuard);
  const double target = std::min(settled.time, maxDelay);
  const double glide = settled.glide;
  const double factorLeft = settled.factorLeft;
  const double factorRight = settled.factorRight;
  const float sendGain = inputLevel * deviceParameter(context, DelaySlot::Send);
  const float feedback = kMaximumFeedback * deviceParameter(context, DelaySlot::Feedback);
  const float returnGain = deviceParameter(context, DelaySlot::Return);
  const int32_t mask = lineMask;
  const int64_t lineLength = int64_t(mask) + 1;
  float* const lineL = lineLeft.data();
  float* const lineR = lineRight.data();

  double time = smoothedTime;
  int64_t index = writeIndex;
  int64_t quiet = quietSamples;
  float maximum = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    time += (target - time) * glide;
    const double position = double(index);
    const float yL = readLine(lineL, mask, position - std::min(factorLeft * time, maxDelay), index, validFrom);
    const float yR = readLine(lineR, mask, position - std::min(factorRight * time, maxDelay), index, validFrom);
    const float wL = lineInput(left[i] * sendGain + feedback * yL);
    const float wR = lineInput(right[i] * sendGain + feedback * yR);
    lineL[index & mask] = wL;
    lineR[index & mask] = wR;
    left[i] = returnGain * yL;
    right[i] = returnGain * yR;
    const float out = std::fabs(yL) + std::fabs(yR);
    maximum = std::max(maximum, out);
    const float loudest = std::max({std::fabs(wL), std::fabs(wR), std::fabs(yL), std::fabs(yR)});
    quiet = loudest > kSilence ? 0 : quiet + 1;
    ++index;
  }
  smoothedTime = time;
  writeIndex = index;
  quietSamples = std::min(quiet, lineLength);
  peak = maximum;
}

bool Delay::tailFinished() const { return quietSamples > int64_t(lineMask); }

}  // namespace fz
