#include <gtest/gtest.h>

#include "DeviceTestRig.h"
#include "Probe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "engine/devices/Delay.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

using namespace fz;

namespace {

using fz::testing::Probe;

constexpr int kTime = slotNumber(DelaySlot::Time), kTiming = slotNumber(DelaySlot::Timing),
              kSlew = slotNumber(DelaySlot::Slew), kSpread = slotNumber(DelaySlot::Spread),
              kSend = slotNumber(DelaySlot::Send), kFeedback = slotNumber(DelaySlot::Feedback),
              kReturn = slotNumber(DelaySlot::Return);
constexpr float kFree = 0.0f, kEven = 1.0f;
constexpr double kSamplesPerBar = 96000.0;  // 120 BPM at 48 kHz

// A Delay in the device rig at 48 kHz: 1/128 bar (750 samples), no glide left to do, no spread,
// full send and return, no feedback. Tests that run through a whole line size it for a lower rate
// (4 kHz: 65536 samples) to stay short.
struct DelayRig : fz::testing::DeviceRig {
  fz::Delay device;

  explicit DelayRig(float lineRate = 48000.0f) : DeviceRig(DeviceType::Delay, 2, 48000.0f, kSamplesPerBar) {
    device.prepare(lineRate);
    set(kTime, 1.0f);
    set(kTiming, kEven);
    set(kSlew, 1.0f);
    set(kSpread, 0.5f);
    set(kSend, 1.0f);
    set(kFeedback, 0.0f);
    set(kReturn, 1.0f);
    settle();
  }
  void set(int k, float value) { setDeviceParameter(k, value); }
  // Starts the delay time at its target, as after a long glide.
  void settle() { Probe::smoothedTime(device) = fz::stepTime(context, kTime); }

  // Feeds an impulse of the given height and returns n samples of both outputs.
  void impulse(float height, size_t n, std::vector<float>& left, std::vector<float>& right, float level = 1.0f) {
    left.assign(n, 0.0f);
    right.assign(n, 0.0f);
    left[0] = right[0] = height;
    run(left, right, level);
  }
  // The signal through the Delay in place, its input at the given level (its fade level).
  void run(std::vector<float>& left, std::vector<float>& right, float level = 1.0f) {
    context.inputLevel = level;
    play(device, left, right);
  }
};

// Where the energy of an echo sits, in samples (fractional delays spread over two samples).
double centroid(const std::vector<float>& y) {
  double sum = 0.0, weighted = 0.0;
  for (size_t i = 0; i < y.size(); ++i) {
    sum += std::fabs(y[i]);
    weighted += double(i) * std::fabs(y[i]);
  }
  return weighted / sum;
}

TEST(Delay, LinesHoldEightAndAHalfSecondsRoundedUpToAPowerOfTwo) {
  struct Case {
    float sampleRate;
    size_t length;
  };
  const Case cases[] = {{44100.0f, 524288}, {48000.0f, 524288}, {96000.0f, 1048576}};
  for (const Case& c : cases) {
    fz::Delay delay;
    delay.prepare(c.sampleRate);
    EXPECT_EQ(Probe::lineLeft(delay).size(), c.length) << c.sampleRate;
    EXPECT_EQ(Probe::lineRight(delay).size(), c.length) << c.sampleRate;
    EXPECT_EQ(size_t(Probe::lineMask(delay)) + 1, c.length) << c.sampleRate;
  }
}

TEST(Delay, UnpreparedDelayIsSilent) {
  fz::Delay delay;
  EXPECT_TRUE(delay.tailFinished());
  std::array<float, kDeviceBlockSize> block{};
  fz::DeviceContext context;
  context.parameters = block.data();
  context.type = DeviceType::Delay;
  std::array<float, 32> left, right;
  left.fill(0.5f);
  right.fill(0.5f);
  delay.process(left.data(), right.data(), 32, context);
  for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i] + right[i], 0.0f) << i;
  EXPECT_EQ(Probe::peak(delay), 0.0f);
}

TEST(Delay, EchoTimesFollowTimeTimingAndSpread) {
  struct Case {
    float time;
    float timing;
    float spread;
    double left;
    double right;
  };
  const Case cases[] = {
      {1.0f, kEven, 0.5f, 750.0, 750.0},        // 1/128 bar
      {1.0f, kEven, 0.0f, 1125.0, 750.0},       // Spread 0: left 1.5 times later
      {1.0f, kEven, 1.0f, 750.0, 1125.0},       // Spread 1: right 1.5 times later
      {1.0f, kEven, 0.25f, 937.5, 750.0},       // between samples: interpolated
      {0.333f, kEven, 0.5f, 12000.0, 12000.0},  // the default: 1/8 bar
      {0.5f, kFree, 0.5f, 6000.0, 6000.0},      // 2^-4 bar exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "time " << c.time << " timing " << c.timing << " spread " << c.spread);
    DelayRig rig;
    rig.set(kTime, c.time);
    rig.set(kTiming, c.timing);
    rig.set(kSpread, c.spread);
    rig.settle();
    std::vector<float> left, right;
    rig.impulse(0.5f, size_t(c.left + c.right) + 64, left, right);
    EXPECT_NEAR(centroid(left), c.left, 1e-3);
    EXPECT_NEAR(centroid(right), c.right, 1e-3);
  }
}

TEST(Delay, EachRepeatIsScaledByTheFeedback) {
  struct Case {
    float feedback;
    float ratio;  // second echo over first echo
  };
  const Case cases[] = {{1.0f, 0.98f}, {0.5f, 0.49f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feedback);
    DelayRig rig;
    rig.set(kFeedback, c.feedback);
    std::vector<float> left, right;
    // Small enough that the soft clip of the write is linear.
    rig.impulse(0.001f, 3 * 750 + 1, left, right);
    ASSERT_NEAR(left[750], 0.001f, 1e-9);
    EXPECT_NEAR(left[1500], c.ratio * left[750], 1e-8);
    EXPECT_NEAR(left[2250], c.ratio * c.ratio * left[750], 1e-8);
    EXPECT_NEAR(right[1500], c.ratio * right[750], 1e-8);
  }
}

TEST(Delay, SendReturnAndFadeLevelScaleTheEcho) {
  struct Case {
    float send;
    float level;
    float returnGain;
    float echo;  // output height of the echo of a 0.001 impulse
    float peak;  // |left| + |right| of the echo before the Return gain
  };
  const Case cases[] = {
      {1.0f, 1.0f, 1.0f, 0.001f, 0.002f},  {0.5f, 1.0f, 1.0f, 0.0005f, 0.001f}, {1.0f, 0.25f, 1.0f, 0.00025f, 0.0005f},
      {1.0f, 1.0f, 0.5f, 0.0005f, 0.002f}, {1.0f, 1.0f, 0.0f, 0.0f, 0.002f},    {0.0f, 1.0f, 1.0f, 0.0f, 0.0f},
      {1.0f, 0.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "send " << c.send << " level " << c.level << " return " << c.returnGain);
    DelayRig rig;
    rig.set(kSend, c.send);
    rig.set(kReturn, c.returnGain);
    std::vector<float> left, right;
    // The last sub-block ends with the echo, so peak reports it.
    rig.impulse(0.001f, 751, left, right, c.level);
    EXPECT_NEAR(left[750], c.echo, 1e-9);
    EXPECT_NEAR(right[750], c.echo, 1e-9);
    EXPECT_NEAR(Probe::peak(rig.device), c.peak, 1e-9);
  }
}

TEST(Delay, LoudInputWritesExactlyFullScale) {
  DelayRig rig;
  rig.set(kReturn, 0.5f);
  std::vector<float> left, right;
  rig.impulse(10.0f, 751, left, right);
  EXPECT_EQ(Probe::lineLeft(rig.device)[0], 1.0f);
  EXPECT_EQ(left[750], 0.5f);

  DelayRig negative;
  std::vector<float> l(1, -10.0f), r(1, -20.0f);
  negative.run(l, r);
  EXPECT_EQ(Probe::lineLeft(negative.device)[0], -1.0f);
  EXPECT_EQ(Probe::lineRight(negative.device)[0], -1.0f);
}

TEST(Delay, TimeChangeGlidesAtTheSlewRate) {
  struct Case {
    float slew;
    double glide;  // fraction of the remaining distance covered per sample
  };
  const Case cases[] = {{1.0f, 0.1}, {0.5f, 0.001}, {0.0f, 0.00001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slew);
    DelayRig rig;
    rig.set(kSlew, c.slew);
    rig.set(kTime, 1.0f / 6.0f);  // 1/4 bar
    rig.settle();
    const double from = Probe::smoothedTime(rig.device);
    ASSERT_DOUBLE_EQ(from, 24000.0);
    rig.set(kTime, 0.5f);  // 1/16 bar
    std::vector<float> left(1, 0.0f), right(1, 0.0f);
    rig.run(left, right);
    EXPECT_NEAR(Probe::smoothedTime(rig.device), from + (6000.0 - from) * c.glide, 1e-6);
    left.assign(49, 0.0f);
    right.assign(49, 0.0f);
    rig.run(left, right);
    EXPECT_NEAR(Probe::smoothedTime(rig.device), 6000.0 + (from - 6000.0) * std::pow(1.0 - c.glide, 50.0), 1e-6);
  }
}

TEST(Delay, EchoesGlideInsteadOfJumping) {
  // A steady tone in the line: after a sudden time change the output moves smoothly.
  DelayRig rig;
  rig.set(kSlew, 0.25f);  // 0.0001 per sample: the read position moves by at most 1.8 samples per sample
  rig.set(kTime, 1.0f / 6.0f);
  rig.settle();
  std::vector<float> left(30000), right(30000);
  for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = 0.5f * std::sin(0.01f * float(i));
  rig.run(left, right);
  rig.set(kTime, 0.5f);
  std::vector<float> l(256, 0.0f), r(256, 0.0f);
  rig.run(l, r);
  float previous = left.back();
  for (float y : l) {
    EXPECT_LT(std::fabs(y - previous), 0.05f);
    previous = y;
  }
}

TEST(Delay, TimeStaysInsideTheLineAtVerySlowTempos) {
  DelayRig rig(4000.0f);
  rig.context.samplesPerBar = 240.0 / 20.0 * 48000.0;  // 20 BPM: half a bar is 288000 samples
  rig.set(kTime, 0.0f);
  rig.set(kSpread, 0.0f);
  rig.settle();
  const size_t maxDelay = size_t(Probe::lineMask(rig.device)) - 8;
  std::vector<float> left, right;
  rig.impulse(0.5f, maxDelay + 2, left, right);
  EXPECT_NEAR(centroid(left), double(maxDelay), 1e-3);
  EXPECT_NEAR(centroid(right), double(maxDelay), 1e-3);
}

TEST(Delay, ResetEmptiesTheLinesAndKeepsTimeAndPosition) {
  DelayRig rig;
  std::vector<float> left(700, 0.3f), right(700, -0.3f);
  rig.run(left, right);
  const int64_t index = Probe::writeIndex(rig.device);
  Probe::smoothedTime(rig.device) = 1234.0;
  rig.device.reset();
  EXPECT_EQ(Probe::peak(rig.device), 0.0f);
  EXPECT_TRUE(rig.device.tailFinished());
  EXPECT_EQ(Probe::writeIndex(rig.device), index);
  EXPECT_EQ(Probe::smoothedTime(rig.device), 1234.0);
  std::vector<float> l(32, 0.0f), r(32, 0.0f);
  rig.device.process(l.data(), r.data(), 32, rig.context);
  EXPECT_EQ(Probe::peak(rig.device), 0.0f);
  for (size_t i = 0; i < l.size(); ++i) EXPECT_EQ(l[i] + r[i], 0.0f) << i;
}

// The engine calls the Delay while its fade level is up or its tail has not finished.
struct SendChain {
  DelayRig rig{4000.0f};
  int64_t calls = 0;

  // Runs n samples of a steady input, in sub-blocks of 32, with the step open for the first
  // `open` samples; returns the delay's output.
  std::vector<float> play(size_t n, size_t open, float input = 0.5f) {
    std::vector<float> output(n, 0.0f);
    for (size_t o = 0; o < n; o += 32) {
      const float level = o < open ? 1.0f : 0.0f;
      if (level <= 0.0001f && rig.device.tailFinished()) continue;
      std::array<float, 32> left{}, right{};
      left.fill(input);
      right.fill(input);
      rig.context.inputLevel = level;
      rig.device.process(left.data(), right.data(), 32, rig.context);
      std::copy(left.begin(), left.end(), output.begin() + ptrdiff_t(o));
      ++calls;
    }
    return output;
  }
};

TEST(Delay, EchoOfAStepShorterThanTheDelayTimeIsHeard) {
  SendChain chain;
  chain.rig.set(kTime, 0.333f);  // 1/8 bar: 12000 samples
  chain.rig.settle();
  ASSERT_TRUE(chain.rig.device.tailFinished());  // fresh lines count as silent
  // A 1/16 step (6000 samples, closing at the next sub-block boundary): nothing has come out of
  // the line yet when it closes.
  const size_t open = 188 * 32;
  const std::vector<float> out = chain.play(20000, open);
  for (size_t i = 0; i < 12000; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_NEAR(out[12000], 0.5f * 27.25f / 29.25f, 1e-6);  // the soft-clipped step, delayed
  EXPECT_EQ(out[12000 + open - 1], out[12000]);
  EXPECT_EQ(out[12000 + open], 0.0f);
}

TEST(Delay, TailFinishesOneLineLengthAfterTheLastAudibleSample) {
  SendChain chain;
  const auto length = size_t(Probe::lineMask(chain.rig.device)) + 1;
  // A 32-sample step; its one echo (no feedback) leaves the line 750 samples later.
  chain.play(32, 32);
  EXPECT_FALSE(chain.rig.device.tailFinished());
  const int64_t before = chain.calls;
  const std::vector<float> out = chain.play(length + 1024, 0);
  EXPECT_GT(out[750 - 32], 0.0f);  // the echo was heard
  // Called until a whole line length of silence has followed the echo's last sample.
  const int64_t lastAudible = 750 + 31;
  const int64_t end = (lastAudible + 1 + int64_t(length) + 31) / 32 * 32;
  EXPECT_TRUE(chain.rig.device.tailFinished());
  EXPECT_EQ(chain.calls - before, (end - 32) / 32);
  // From then on, a closed step costs nothing.
  const int64_t after = chain.calls;
  chain.play(4096, 0);
  EXPECT_EQ(chain.calls, after);
}

TEST(Delay, ClosedSendWithEmptyLinesStaysSilent) {
  SendChain chain;
  const std::vector<float> out = chain.play(2048, 0, 10.0f);
  EXPECT_EQ(chain.calls, 0);
  // Even when called, a send at level 0 lets nothing in.
  std::vector<float> left(2048, 10.0f), right(2048, 10.0f);
  chain.rig.run(left, right, 0.0f);
  EXPECT_TRUE(chain.rig.device.tailFinished());
  EXPECT_EQ(Probe::peak(chain.rig.device), 0.0f);
}

TEST(Delay, FullSubBlocksSoundTheSameAsShorterOnes) {
  // Full sub-blocks at a standing delay time take the four-samples-at-a-time path; shorter ones
  // go sample by sample. Both must give the same bits: fractional delays, the two channels apart,
  // loud and invalid input, reads and writes wrapping around the line's end, a glide settling.
  struct Case {
    const char* name;
    float lineRate;
    double samplesPerBar;
    float time, timing, slew, spread, feedback;
    bool invalidInput;
    int64_t frames;
  };
  const Case cases[] = {
      {"fractional, spread left", 48000.0f, kSamplesPerBar, 0.37f, kFree, 1.0f, 0.2f, 0.9f, false, 20000},
      {"fractional, spread right", 48000.0f, kSamplesPerBar, 0.61f, kFree, 1.0f, 0.85f, 0.5f, true, 20000},
      {"longest, wrapping", 4000.0f, 240.0 / 20.0 * 48000.0, 0.0f, kEven, 1.0f, 0.3f, 0.98f, false, 150000},
      {"gliding", 48000.0f, kSamplesPerBar, 0.5f, kEven, 0.6f, 0.5f, 0.7f, false, 30000},
  };
  const fz::testing::Signal input = [](int64_t n) {
    const auto t = static_cast<float>(n % 100000);
    return fz::StereoSample{3.5f * std::sin(0.013f * t), 1.5f * std::sin(0.021f * t) + 0.25f * std::sin(0.7f * t)};
  };
  const fz::testing::Signal invalid = [&input](int64_t n) {
    return n % 997 == 0 ? fz::StereoSample{NAN, INFINITY} : input(n);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fz::testing::Rendered renders[3];
    const int32_t blockSizes[] = {32, 31, 5};
    for (int b = 0; b < 3; ++b) {
      DelayRig rig(c.lineRate);
      rig.context.samplesPerBar = c.samplesPerBar;
      rig.set(kTime, 0.25f);
      rig.set(kTiming, c.timing);
      rig.set(kSpread, c.spread);
      rig.set(kFeedback, c.feedback);
      rig.settle();
      rig.set(kTime, c.time);  // a glide to the case's time, at once or slowly
      rig.set(kSlew, c.slew);
      if (c.slew == 1.0f) rig.settle();
      renders[b] = rig.render(rig.device, c.invalidInput ? invalid : input, c.frames, blockSizes[b]);
    }
    for (int b = 1; b < 3; ++b) {
      ASSERT_EQ(renders[b].left.size(), renders[0].left.size());
      for (size_t i = 0; i < renders[0].left.size(); ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(renders[b].left[i]), std::bit_cast<uint32_t>(renders[0].left[i])) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(renders[b].right[i]), std::bit_cast<uint32_t>(renders[0].right[i])) << i;
      }
    }
  }
}

}  // namespace
