#include <gtest/gtest.h>

#include "DeviceTestRig.h"
#include "Probe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/devices/Lofi.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"

using namespace fz;

namespace {

using fz::testing::Probe;

constexpr int kRate = slotNumber(LofiSlot::Rate), kBits = slotNumber(LofiSlot::Bits),
              kMode = slotNumber(LofiSlot::LofiMode), kFmDepth = slotNumber(LofiSlot::FmDepth),
              kFmAttack = slotNumber(LofiSlot::FmAttack), kFmRelease = slotNumber(LofiSlot::FmRelease);
constexpr float kSigned = 0.0f, kUnsigned = 1.0f;

// A Lofi driven directly, at full rate and resolution without FM.
struct LofiRig {
  fz::Lofi device;
  std::array<float, kDeviceBlockSize> block{};
  fz::DeviceContext context;

  explicit LofiRig(float sampleRate) {
    context.sampleRate = sampleRate;
    context.parameters = block.data();
    context.type = DeviceType::Lofi;
    set(kRate, 1.0f);
    set(kBits, 1.0f);
    set(kMode, kSigned);
    set(kFmDepth, 0.5f);
    set(kFmAttack, 0.0f);
    set(kFmRelease, 1.0f);
  }
  void set(int k, float value) { block[size_t(block::firstSlot + k)] = value; }

  void run(std::vector<float>& left, std::vector<float>& right) {
    for (size_t o = 0; o < left.size(); o += 32) {
      const auto count = int32_t(std::min<size_t>(32, left.size() - o));
      device.process(left.data() + o, right.data() + o, count, context);
    }
  }
};

TEST(Lofi, HoldRateFollowsRateAndFmWithinItsLimits) {
  struct Case {
    float sampleRate;
    float rate;
    float fmDepth;
    double period;  // samples between captures
  };
  const Case cases[] = {
      {48000.0f, 1.0f, 0.5f, 2.0},                                    // half the sample rate: every other sample
      {51200.0f, 1.0f, 0.5f, 2.0},    {51200.0f, 0.0f, 0.5f, 512.0},  // 100 Hz
      {51200.0f, 0.5f, 0.5f, 32.0},                                   // 100 · 256^0.5 = 1600 Hz
      {51200.0f, 0.0f, 1.0f, 8.0},                                    // +6 octaves: 6400 Hz
      {51200.0f, 0.0f, 0.0f, 2560.0},                                 // -6 octaves would be 1.6 Hz; 20 Hz is the floor
      {51200.0f, 1.0f, 1.0f, 1.0},                                    // above the sample rate: every sample passes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    LofiRig rig(c.sampleRate);
    rig.set(kRate, c.rate);
    rig.set(kFmDepth, c.fmDepth);
    Probe::envelope(rig.device) = 1.0f;  // saturated: the slow release keeps it above 0.5 throughout
    // A ramp that the 8192-level quantiser passes exactly, so every capture shows as a change.
    std::vector<float> left(8192), right(8192);
    for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = -1.0f + float(i) / 4096.0f;
    rig.run(left, right);
    EXPECT_EQ(left[0], -1.0f);  // the very first sample is captured at once
    std::vector<size_t> changes;
    for (size_t i = 1; i < left.size(); ++i)
      if (left[i] != left[i - 1]) changes.push_back(i);
    ASSERT_GE(changes.size(), 3u);
    const double average = double(changes.back() - changes.front()) / double(changes.size() - 1);
    EXPECT_NEAR(average, c.period, c.period * 0.01);
    EXPECT_EQ(left, right);
  }
}

TEST(Lofi, QuantisesSignedAndUnsigned) {
  struct Case {
    float bits;
    float mode;
    float held;
    float expected;
  };
  const Case cases[] = {
      // Bits 0, "Signed": 2 levels, outputs -1, 0 or 1, halves away from zero.
      {0.0f, kSigned, 0.3f, 0.0f},
      {0.0f, kSigned, 0.5f, 1.0f},
      {0.0f, kSigned, -0.5f, -1.0f},
      {0.0f, kSigned, -0.6f, -1.0f},
      {0.0f, kSigned, 3.0f, 1.0f},  // clamped first
      // Bits 0, "Unsigned": -0.5 or 0.5; full scale lands half a step above 1.
      {0.0f, kUnsigned, 0.3f, 0.5f},
      {0.0f, kUnsigned, -0.3f, -0.5f},
      {0.0f, kUnsigned, 0.0f, 0.5f},
      {0.0f, kUnsigned, 1.0f, 1.5f},
      {0.0f, kUnsigned, 2.0f, 1.5f},
      {0.0f, kUnsigned, -1.0f, -0.5f},
      {0.0f, kUnsigned, -7.0f, -0.5f},
      // Bits 0.5: 2^(6 + 1) = 128 levels.
      {0.5f, kSigned, 0.3f, 19.0f / 64.0f},
      {0.5f, kUnsigned, 0.3f, (83.0f + 0.5f) / 128.0f * 2.0f - 1.0f},
      // Bits 1: 8192 levels, steps of 1/4096; zero is not an unsigned level.
      {1.0f, kSigned, 0.3f, 1229.0f / 4096.0f},
      {1.0f, kUnsigned, 0.0f, 1.0f / 8192.0f},
      {1.0f, kUnsigned, 1.0f, 1.0f + 1.0f / 8192.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bits " << c.bits << " mode " << c.mode << " held " << c.held);
    LofiRig rig(48000.0f);
    rig.set(kBits, c.bits);
    rig.set(kMode, c.mode);
    rig.set(kRate, 0.0f);  // one capture, then held
    std::vector<float> left(64, c.held), right(64, -c.held);
    left[10] = right[10] = 0.77f;  // between captures: must not be heard
    rig.run(left, right);
    for (size_t i = 0; i < left.size(); ++i) ASSERT_FLOAT_EQ(left[i], c.expected) << "sample " << i;
    EXPECT_EQ(Probe::holdLeft(rig.device), c.held);
  }
}

TEST(Lofi, HoldAndPhaseRunOnAcrossCalls) {
  LofiRig whole(48000.0f);
  LofiRig split(48000.0f);
  for (LofiRig* rig : {&whole, &split}) {
    rig->set(kRate, 0.3f);
    rig->set(kFmDepth, 0.8f);
    rig->set(kFmAttack, 0.2f);
    rig->set(kFmRelease, 0.4f);
  }
  std::vector<float> left(256), right(256);
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = std::sin(0.05f * float(i));
    right[i] = std::cos(0.031f * float(i));
  }
  std::vector<float> wholeLeft = left, wholeRight = right;
  whole.device.process(wholeLeft.data(), wholeRight.data(), 256, whole.context);
  for (size_t i = 0; i < left.size(); ++i) split.device.process(left.data() + i, right.data() + i, 1, split.context);
  EXPECT_EQ(left, wholeLeft);
  EXPECT_EQ(right, wholeRight);
}

// Without FM (FM Depth in the middle) the envelope still follows the input, in a pass of its own,
// for when FM Depth moves: it must hold the very bits that the FM path's follower, sample by
// sample, holds for the same input, for attacks faster, slower and as fast as the release, and for
// inputs that are not numbers, infinite, huge, subnormal or negative zero.
TEST(Lofi, TheEnvelopeWithoutFmHoldsTheFmPathsBits) {
  struct Case {
    float attack;
    float release;
  };
  const Case cases[] = {{0.0f, 1.0f}, {0.7f, 0.2f}, {0.45f, 0.45f}, {0.1f, 0.95f}, {1.0f, 0.0f}};
  const float hostile[] = {std::nanf(""), INFINITY, -INFINITY, -0.0f, 1e-40f, -1e-40f, 1e30f, -1e30f, 3.0f, -2.0f};
  for (const Case& c : cases) {
    LofiRig plain(48000.0f);
    LofiRig bent(48000.0f);
    for (LofiRig* rig : {&plain, &bent}) {
      rig->set(kFmAttack, c.attack);
      rig->set(kFmRelease, c.release);
    }
    bent.set(kFmDepth, 0.9f);
    uint32_t noise = 12345u;
    for (int32_t piece = 0; piece < 60; ++piece) {
      const int32_t count = piece % 7 == 6 ? 1 + piece % 31 : 32;  // full sub-blocks and a few shorter ones
      std::vector<float> left(static_cast<size_t>(count)), right(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const float x = float(noise >> 8) / 8388608.0f - 1.0f;
        left[size_t(i)] = piece % 10 < 5 ? 0.8f * x : 0.01f * x;  // loud, then quiet: rising and falling
        right[size_t(i)] = -0.5f * x;
        if (piece % 9 == 4 && i % 11 == 3) left[size_t(i)] = hostile[size_t(piece + i) % std::size(hostile)];
      }
      std::vector<float> bentLeft = left, bentRight = right;
      plain.device.process(left.data(), right.data(), count, plain.context);
      bent.device.process(bentLeft.data(), bentRight.data(), count, bent.context);
      ASSERT_EQ(std::bit_cast<uint32_t>(Probe::envelope(plain.device)),
                std::bit_cast<uint32_t>(Probe::envelope(bent.device)))
          << "attack " << c.attack << ", release " << c.release << ", piece " << piece;
    }
  }
}

}  // namespace
