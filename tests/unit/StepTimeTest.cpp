#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/devices/Module.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

using namespace fz;

namespace {

struct Case {
  int32_t type;
  int32_t k;
  float c;
  int32_t timingSlot;  // -1: the device has no Timing choice
  float timing;
  double samplesPerBar;
  double expected;
};

double stepTimeOf(const Case& c) {
  std::array<float, kDeviceBlockSize> block{};
  block[size_t(block::firstSlot + c.k)] = c.c;
  if (c.timingSlot >= 0) block[size_t(block::firstSlot + c.timingSlot)] = c.timing;
  fz::DeviceContext context;
  context.samplesPerBar = c.samplesPerBar;
  context.parameters = block.data();
  context.type = c.type;
  return fz::stepTime(context, c.k);
}

TEST(StepTime, RangesAndRoundingOfEveryTimedDevice) {
  const double bar = 96000.0;  // 120 BPM at 48 kHz
  const Case cases[] = {
      // Delay Time: default 0.333 with "Even" is e = -2.998, rounded to 1/8 bar.
      {DeviceType::Delay, 0, 0.333f, 1, TimingEven, bar, 12000.0},
      {DeviceType::Delay, 0, 0.0f, 1, TimingEven, bar, bar / 2},
      {DeviceType::Delay, 0, 1.0f, 1, TimingEven, bar, bar / 128},
      // "Free" is not rounded.
      {DeviceType::Delay, 0, 0.5f, 1, TimingFree, bar, bar / 16},
      {DeviceType::Delay, 0, 0.45f, 1, TimingFree, bar, std::exp2(-3.7) * bar},
      // Triplet and dotted eighths.
      {DeviceType::Delay, 0, 0.333f, 1, TimingTriplet, bar, bar / 12},
      {DeviceType::Delay, 0, 0.333f, 1, TimingDotted, bar, bar * 3 / 16},
      // e = -2.5 rounds away from zero, to 1/8 bar.
      {DeviceType::Delay, 0, 0.25f, 1, TimingEven, bar, bar / 8},
      // Timing choices beyond "Dotted" count as "Dotted".
      {DeviceType::Delay, 0, 0.333f, 1, 7.0f, bar, bar * 3 / 16},
      // Tape Stop: 1 bar to 1/64 bar, Timing in slot 2.
      {DeviceType::TapeStop, 0, 0.0f, 2, TimingEven, bar, bar},
      {DeviceType::TapeStop, 1, 1.0f, 2, TimingEven, bar, bar / 64},
      // Retrigger speeds 1/4 to 1/256 bar; the Transition spans 1 to 1/64 bar.
      {DeviceType::Retrigger, 1, 0.0f, 0, TimingEven, bar, bar / 4},
      {DeviceType::Retrigger, 2, 1.0f, 0, TimingEven, bar, bar / 256},
      {DeviceType::Retrigger, 3, 0.0f, 0, TimingEven, bar, bar},
      {DeviceType::Retrigger, 3, 1.0f, 0, TimingEven, bar, bar / 64},
      // Reverser Time 1/4 to 1/256 bar, Timing in slot 1.
      {DeviceType::Reverser, 0, 0.0f, 1, TimingEven, bar, bar / 4},
      {DeviceType::Reverser, 0, 1.0f, 1, TimingTriplet, bar, bar / 256 * 2 / 3},
      // Shuffler 1/2 to 1/128 bar, Timing in slot 0.
      {DeviceType::Shuffler, 1, 0.0f, 0, TimingEven, bar, bar / 2},
      {DeviceType::Shuffler, 2, 1.0f, 0, TimingEven, bar, bar / 128},
      // Gater Step Time 1 to 1/1024 bar, scale 10.
      {DeviceType::Gater, 1, 1.0f, 2, TimingEven, bar, 93.75},
      {DeviceType::Gater, 1, 1.0f, 2, TimingEven, 35280.0, 35280.0 / 1024},
      // Never below 16 samples.
      {DeviceType::Gater, 1, 1.0f, 2, TimingEven, 8000.0, 16.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " k " << c.k << " c " << c.c << " timing " << c.timing);
    EXPECT_NEAR(stepTimeOf(c), c.expected, c.expected * 1e-6);
  }
}

TEST(EnvelopeCoefficient, TimeConstantSpansATenthOfAMillisecondToOneSecond) {
  // The coefficient of a time constant tau is exp(-1 / (sampleRate * tau)).
  EXPECT_NEAR(fz::envelopeCoefficient(0.0f, 48000.0f), std::exp(-1.0 / 4.8), 1e-6);
  EXPECT_NEAR(fz::envelopeCoefficient(0.5f, 48000.0f), std::exp(-1.0 / 480.0), 1e-6);
  EXPECT_NEAR(fz::envelopeCoefficient(1.0f, 44100.0f), std::exp(-1.0 / 44100.0), 1e-6);
}

}  // namespace
