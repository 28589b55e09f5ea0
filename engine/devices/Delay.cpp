#include "engine/devices/Delay.h"

#include <algorithm>
#include <cmath>

#include "engine/devices/Float4.h"
#include "math/Floor.h"
#include "math/Pow.h"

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
  const double j = math::floor(p);
  const float f = float(p - j);
  const auto index = int64_t(j);
  const float a = lineSample(line, mask, index, next, validFrom);
  const float b = lineSample(line, mask, index + 1, next, validFrom);
  return a + (b - a) * f;
}

// The largest magnitude of what a sample writes and reads, which decides whether the tail sounds.
float loudest(float wL, float wR, float yL, float yR) {
  return std::max({std::fabs(wL), std::fabs(wR), std::fabs(yL), std::fabs(yR)});
}

// What enters the line is soft clipped, so the feedback loop cannot run away; a NaN is dropped
// rather than left to recirculate.
float lineInput(float x) {
  const float w = softClip(x);
  return w == w ? w : 0.0f;
}

// lineInput for four samples: the curve of every lane (the division before any choice), then the
// choice (beyond 3 either way, 1 with the sign of x), then a NaN dropped.
Float4 lineInput4(Float4 x) {
  const Float4 curve = x * (x * x + splat4(27.0f)) / (splat4(9.0f) * x * x + splat4(27.0f));
  const Float4 w = select4(magnitudeGreater(x, splat4(3.0f)), copySign4(splat4(1.0f), x), curve);
  return select4(w == w, w, splat4(0.0f));
}

// The kSubBlock + 1 samples of the line from position first on: in place where they do not wrap
// around its end, else copied into window.
const float* lineWindow(const float* line, int32_t mask, int64_t first, float* window) {
  const auto slot = static_cast<int32_t>(first & mask);
  if (slot + kSubBlock + 1 <= mask + 1) return line + slot;
  const int32_t beforeEnd = mask + 1 - slot;
  std::copy_n(line + slot, beforeEnd, window);
  std::copy_n(line, kSubBlock + 1 - beforeEnd, window + beforeEnd);
  return window;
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
  settled.glide = math::pow(10000.0, double(deviceParameter(context, DelaySlot::Slew))) * 0.00001;
  // Away from the middle, Spread makes one side's time up to 1.5 times longer.
  const float s = 2.0f * (deviceParameter(context, DelaySlot::Spread) - 0.5f);
  settled.factorLeft = 1.0 + 0.5 * double(std::max(-s, 0.0f));
  settled.factorRight = 1.0 + 0.5 * double(std::max(s, 0.0f));
  return settled;
}

void Delay::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  peak = 0.0f;
  if (count < 1) return;
  if (lineLeft.empty()) {  // not prepared: nothing to delay, so nothing comes out
    std::fill(left, left + count, 0.0f);
    std::fill(right, right + count, 0.0f);
    return;
  }
  const Settings& settled = settings.get(context, settingsFor);
  Run run{};
  run.maxDelay = double(lineMask - kLineGuard);
  run.target = std::min(settled.time, run.maxDelay);
  run.glide = settled.glide;
  run.factorLeft = settled.factorLeft;
  run.factorRight = settled.factorRight;
  run.sendGain = context.inputLevel * deviceParameter(context, DelaySlot::Send);
  run.feedback = kMaximumFeedback * deviceParameter(context, DelaySlot::Feedback);
  run.returnGain = deviceParameter(context, DelaySlot::Return);

  float maximum = 0.0f;
  for (int32_t offset = 0; offset < count; offset += kSubBlock) {
    maximum = std::max(maximum, delayRun(left + offset, right + offset, std::min(count - offset, kSubBlock), run));
  }
  quietSamples = std::min(quietSamples, int64_t(lineMask) + 1);
  peak = maximum;
}

float Delay::delayRun(float* left, float* right, int32_t count, const Run& run) {
  // The delay time glides towards its target sample by sample; once a step no longer moves it,
  // it stands still for the rest of the run.
  double times[kSubBlock];
  double time = smoothedTime;
  if (time + (run.target - time) * run.glide == time) {
    SteadyReads readsLeft{};
    SteadyReads readsRight{};
    if (count == kSubBlock && steadyReads(std::min(run.factorLeft * time, run.maxDelay), readsLeft) &&
        steadyReads(std::min(run.factorRight * time, run.maxDelay), readsRight)) {
      return delayRunSteadily(left, right, run, readsLeft, readsRight);
    }
    std::fill_n(times, count, time);
  } else {
    for (int32_t i = 0; i < count; ++i) {
      time += (run.target - time) * run.glide;
      times[i] = time;
    }
  }
  smoothedTime = time;

  // Where each sample reads, and whether every read lies before the run's first write.
  double readLeft[kSubBlock];
  double readRight[kSubBlock];
  bool readsBefore = true;
  const auto beforeFirstWrite = positionAsDouble(writeIndex - 1);
  const auto firstPosition = positionAsDouble(writeIndex);  // + i is exact: no 64-bit conversion per sample
  for (int32_t i = 0; i < count; ++i) {
    const double position = firstPosition + i;
    readLeft[i] = position - std::min(run.factorLeft * times[i], run.maxDelay);
    readRight[i] = position - std::min(run.factorRight * times[i], run.maxDelay);
    readsBefore &= (readLeft[i] < beforeFirstWrite) & (readRight[i] < beforeFirstWrite);
  }
  return readsBefore ? delayRunInStages(left, right, count, run, readLeft, readRight)
                     : delayRunSampleBySample(left, right, count, run, readLeft, readRight);
}

// A delay shorter than the run reads what the run itself writes: one sample after the other.
float Delay::delayRunSampleBySample(float* left, float* right, int32_t count, const Run& run, const double* readLeft,
                                    const double* readRight) {
  const int32_t mask = lineMask;
  float* const lineL = lineLeft.data();
  float* const lineR = lineRight.data();
  float maximum = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t index = writeIndex + i;
    const float yL = readLine(lineL, mask, readLeft[i], index, validFrom);
    const float yR = readLine(lineR, mask, readRight[i], index, validFrom);
    const float wL = lineInput(left[i] * run.sendGain + run.feedback * yL);
    const float wR = lineInput(right[i] * run.sendGain + run.feedback * yR);
    lineL[index & mask] = wL;
    lineR[index & mask] = wR;
    left[i] = run.returnGain * yL;
    right[i] = run.returnGain * yR;
    maximum = std::max(maximum, trackQuiet(wL, wR, yL, yR));
  }
  writeIndex += count;
  return maximum;
}

// Every read lies before the run's first write, so the reads, the line inputs, the writes and
// the outputs each go through the run on their own, the arithmetic in loops that vectorize.
float Delay::delayRunInStages(float* left, float* right, int32_t count, const Run& run, const double* readLeft,
                              const double* readRight) {
  const int32_t mask = lineMask;
  float* const lineL = lineLeft.data();
  float* const lineR = lineRight.data();
  float yL[kSubBlock];
  float yR[kSubBlock];
  if (!readSteadily(lineL, readLeft, count, yL)) {
    for (int32_t i = 0; i < count; ++i) yL[i] = readLine(lineL, mask, readLeft[i], writeIndex + i, validFrom);
  }
  if (!readSteadily(lineR, readRight, count, yR)) {
    for (int32_t i = 0; i < count; ++i) yR[i] = readLine(lineR, mask, readRight[i], writeIndex + i, validFrom);
  }
  float wL[kSubBlock];
  float wR[kSubBlock];
  for (int32_t i = 0; i < count; ++i) {
    wL[i] = left[i] * run.sendGain + run.feedback * yL[i];
    wR[i] = right[i] * run.sendGain + run.feedback * yR[i];
  }
  softClipRun(wL, count);
  softClipRun(wR, count);
  for (int32_t i = 0; i < count; ++i) {
    wL[i] = wL[i] == wL[i] ? wL[i] : 0.0f;  // as lineInput: a NaN is dropped
    wR[i] = wR[i] == wR[i] ? wR[i] : 0.0f;
  }
  // The writes, in at most two copies: up to the end of the line, then from its start.
  const auto start = static_cast<int32_t>(writeIndex & mask);
  const int32_t first = std::min(count, mask + 1 - start);
  copyStereo(wL, wR, lineL + start, lineR + start, first);
  copyStereo(wL + first, wR + first, lineL, lineR, count - first);
  for (int32_t i = 0; i < count; ++i) {
    left[i] = run.returnGain * yL[i];
    right[i] = run.returnGain * yR[i];
  }
  // What trackQuiet does sample by sample: the quiet count starts again after the last loud
  // sample, or runs on through the whole run. Found from the end, where a sounding echo stops
  // the search at once.
  int32_t lastLoud = count - 1;
  while (lastLoud >= 0 && !(loudest(wL[lastLoud], wR[lastLoud], yL[lastLoud], yR[lastLoud]) > kSilence)) --lastLoud;
  quietSamples = lastLoud >= 0 ? count - 1 - lastLoud : quietSamples + count;
  float maximum = 0.0f;
  for (int32_t i = 0; i < count; ++i) maximum = std::max(maximum, std::fabs(yL[i]) + std::fabs(yR[i]));
  writeIndex += count;
  return maximum;
}

bool Delay::steadyReads(double delay, SteadyReads& reads) const {
  const auto position = positionAsDouble(writeIndex);
  const double firstRead = position - delay;
  const double lastRead = (position + (kSubBlock - 1)) - delay;  // the positions are exact
  // The reads rise with the positions, so the last one shows whether all lie before the first write.
  if (!(firstRead >= 1.0) || !(lastRead < position - 1.0)) return false;
  const double whole = math::floor(firstRead);
  const double fraction = firstRead - whole;
  // A read is its whole-numbered position less the delay, rounded; within one binade every
  // such read rounds the delay alike. The reads rise, so where the last lies exactly
  // kSubBlock - 1 samples after the first, the binades they span round alike, and every read is
  // whole + i + fraction, as readSteadily would find them one by one.
  if (lastRead - (whole + (kSubBlock - 1)) != fraction) return false;
  const auto first = static_cast<int64_t>(whole);
  if (first < validFrom) return false;
  reads = {first, static_cast<float>(fraction)};
  return true;
}

// The stages of delayRunInStages for a full run with steady reads, four samples at a time.
float Delay::delayRunSteadily(float* left, float* right, const Run& run, SteadyReads readsLeft,
                              SteadyReads readsRight) {
  const int32_t mask = lineMask;
  float* const lineL = lineLeft.data();
  float* const lineR = lineRight.data();
  float windowL[kSubBlock + 1];
  float windowR[kSubBlock + 1];
  const float* fromL = lineWindow(lineL, mask, readsLeft.first, windowL);
  const float* fromR = lineWindow(lineR, mask, readsRight.first, windowR);
  const Float4 fractionL = splat4(readsLeft.fraction);
  const Float4 fractionR = splat4(readsRight.fraction);
  const Float4 sendGain = splat4(run.sendGain);
  const Float4 feedback = splat4(run.feedback);
  const Float4 returnGain = splat4(run.returnGain);
  float yL[kSubBlock];
  float yR[kSubBlock];
  // The line inputs go into the lines in place where the run does not wrap around their end: no
  // read of the run reaches a slot written before it (every read lies more than a run before its
  // write, and less than a line length).
  const auto start = static_cast<int32_t>(writeIndex & mask);
  const bool inPlace = start + kSubBlock <= mask + 1;
  float apartL[kSubBlock];
  float apartR[kSubBlock];
  float* const wL = inPlace ? lineL + start : apartL;
  float* const wR = inPlace ? lineR + start : apartR;
  Float4 maximum = splat4(0.0f);
  for (int32_t i = 0; i < kSubBlock; i += 4) {
    const Float4 aL = load4(fromL + i);
    const Float4 aR = load4(fromR + i);
    const Float4 readL = aL + (load4(fromL + i + 1) - aL) * fractionL;
    const Float4 readR = aR + (load4(fromR + i + 1) - aR) * fractionR;
    const Float4 writeL = lineInput4(load4(left + i) * sendGain + feedback * readL);
    const Float4 writeR = lineInput4(load4(right + i) * sendGain + feedback * readR);
    store4(yL + i, readL);
    store4(yR + i, readR);
    store4(wL + i, writeL);
    store4(wR + i, writeR);
    store4(left + i, returnGain * readL);
    store4(right + i, returnGain * readR);
    maximum = max4(maximum, abs4(readL) + abs4(readR));
  }
  if (!inPlace) {
    const int32_t first = mask + 1 - start;
    copyStereo(wL, wR, lineL + start, lineR + start, first);
    copyStereo(wL + first, wR + first, lineL, lineR, kSubBlock - first);
  }
  int32_t lastLoud = kSubBlock - 1;
  while (lastLoud >= 0 && !(loudest(wL[lastLoud], wR[lastLoud], yL[lastLoud], yR[lastLoud]) > kSilence)) --lastLoud;
  quietSamples = lastLoud >= 0 ? kSubBlock - 1 - lastLoud : quietSamples + kSubBlock;
  writeIndex += kSubBlock;
  // The magnitudes are numbers (the lines hold soft-clipped samples) and never negative zeros.
  return largestLane(maximum);
}

bool Delay::readSteadily(const float* line, const double* reads, int32_t count, float* out) const {
  const double first = reads[0];
  if (!(first >= 1.0)) return false;
  const double whole = math::floor(first);
  const double fraction = first - whole;
  const auto start = static_cast<int64_t>(whole);
  if (start < validFrom) return false;
  // Each read lies exactly one sample after the one before, so it is start + i + fraction. (From
  // 1 on, a read within a sample of start + i differs from it exactly.)
  bool steady = true;
  for (int32_t i = 0; i < count; ++i) steady &= reads[i] - (whole + i) == fraction;  // whole + i is exact
  if (!steady) return false;
  float window[kSubBlock + 1];
  const int32_t mask = lineMask;
  const auto slot = static_cast<int32_t>(start & mask);
  const int32_t beforeEnd = std::min(count + 1, mask + 1 - slot);
  std::copy_n(line + slot, beforeEnd, window);
  std::copy_n(line, count + 1 - beforeEnd, window + beforeEnd);
  const auto f = static_cast<float>(fraction);
  for (int32_t i = 0; i < count; ++i) out[i] = window[i] + (window[i + 1] - window[i]) * f;
  return true;
}

float Delay::trackQuiet(float wL, float wR, float yL, float yR) {
  quietSamples = loudest(wL, wR, yL, yR) > kSilence ? 0 : quietSamples + 1;
  return std::fabs(yL) + std::fabs(yR);
}

bool Delay::tailFinished() const { return quietSamples > int64_t(lineMask); }

}  // namespace fz
