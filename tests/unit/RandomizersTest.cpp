// The randomizers with a seeded generator: the shapes of the patterns they write, what each one
// leaves alone, and how the generator advances.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Randomizers.h"
#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"

using namespace fz;

namespace {

class Randomizers : public ::testing::Test {
 protected:
  void SetUp() override { buildParameterTable(table); }

  int32_t step(int32_t t, int32_t s) const { return static_cast<int32_t>(table.plain(stepIndex(t, s))); }
  void setRow(int32_t t, const std::vector<int32_t>& steps) {
    for (int32_t s = 0; s < kPatternLength; ++s) {
      table.setPlain(stepIndex(t, s), s < int32_t(steps.size()) ? float(steps[size_t(s)]) : 0.0f);
    }
  }
  std::vector<int32_t> row(int32_t t) const {
    std::vector<int32_t> steps;
    for (int32_t s = 0; s < kPatternLength; ++s) steps.push_back(step(t, s));
    return steps;
  }
  void setGrid(float beats, float divisions) {
    table.setPlain(param::beats, beats);
    table.setPlain(param::divisions, divisions);
  }
  std::vector<float> cells(bool (*pick)(int32_t c)) const {
    std::vector<float> picked;
    for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
      for (int32_t c = 0; c < kDeviceBlockSize; ++c) {
        if (pick(c)) picked.push_back(table.normalized(deviceBlockIndex(d, c)));
      }
    }
    return picked;
  }

  ParameterTable table;
  ParameterValues values{table};
};

TEST_F(Randomizers, RandomPatternIsMonophonicAndEndsBeforeTheGridDoes) {
  for (uint32_t seed : {1u, 7u, 12345u, 0xDEADBEEFu}) {
    setGrid(3, 5);  // 15 steps
    uint32_t random = seed;
    randomPattern(values, random);
    EXPECT_NE(random, seed);
    int32_t steps = 0;
    for (int32_t s = 0; s < kPatternLength; ++s) {
      int32_t rowsOn = 0;
      for (int32_t t = 0; t < kDeviceTypeCount; ++t) rowsOn += step(t, s) != StepOff;
      EXPECT_LE(rowsOn, 1) << "seed " << seed << " step " << s;
      if (s >= 15) {
        EXPECT_EQ(rowsOn, 0) << "seed " << seed << " step " << s;
      }
      steps += rowsOn;
    }
    EXPECT_GT(steps, 0) << "seed " << seed;
    // Normalized: a note that begins after silence is stored as Hold.
    for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
      EXPECT_NE(step(t, 0), StepStart) << "seed " << seed;
      for (int32_t s = 1; s < kPatternLength; ++s) {
        if (step(t, s) == StepStart) {
          EXPECT_NE(step(t, s - 1), StepOff) << "seed " << seed;
        }
      }
    }
  }
}

TEST_F(Randomizers, RandomPatternWithoutWeightsUsesTheRandomizerRowAndShortGrids) {
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) table.setPlain(deviceBlockIndex(d, block::weight), 0.0f);
  uint32_t random = 99;
  randomPattern(values, random);
  for (int32_t t = 1; t < kDeviceTypeCount; ++t) EXPECT_EQ(row(t), std::vector<int32_t>(64, 0));

  setGrid(1, 2);
  for (uint32_t seed = 1; seed < 40; ++seed) {
    random = seed;
    randomPattern(values, random);
    for (int32_t s = 2; s < kPatternLength; ++s) EXPECT_EQ(step(0, s), StepOff);
  }
}

TEST_F(Randomizers, DevicePatternNotesAreShortAndFollowedByRest) {
  setGrid(8, 8);
  for (uint32_t seed = 1; seed < 30; ++seed) {
    setRow(DeviceType::Gater, {});
    setRow(DeviceType::Delay, std::vector<int32_t>(64, StepHold));
    uint32_t random = seed * 2654435761u;
    devicePattern(values, random, DeviceType::Gater);
    EXPECT_EQ(row(DeviceType::Delay), std::vector<int32_t>(64, StepHold)) << "other rows stay";
    const std::vector<int32_t> notes = row(DeviceType::Gater);
    int32_t length = 0;
    for (int32_t s = 0; s < kPatternLength; ++s) {
      if (notes[size_t(s)] == StepOff) {
        length = 0;
        continue;
      }
      EXPECT_TRUE(length > 0 || notes[size_t(s)] == StepHold) << "a note after silence starts as Hold";
      EXPECT_LE(++length, 4) << "seed " << seed << " step " << s;
      if (notes[size_t(s)] == StepStart) ADD_FAILURE() << "notes never touch: seed " << seed;
    }
  }
}

TEST_F(Randomizers, NormalizeTurnsStartsAfterSilenceIntoHolds) {
  setRow(DeviceType::Retrigger, {StepStart, StepStart, StepOff, StepStart, StepHold, StepStart});
  normalizePatternRow(values, DeviceType::Retrigger);
  EXPECT_EQ(row(DeviceType::Retrigger),
            (std::vector<int32_t>{2, 1, 0, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Randomizers, MutatePatternOnlyMovesStartSteps) {
  setGrid(4, 4);
  // Notes after silence (stored as Hold) never move; Starts that follow a note may.
  setRow(DeviceType::Lofi, {StepHold, StepHold, StepOff, StepHold, StepOff});
  setRow(DeviceType::Stretcher, {StepHold, StepStart, StepOff, StepOff, StepHold, StepStart, StepOff});
  bool moved = false;
  for (uint32_t seed = 1; seed < 60 && !moved; ++seed) {
    uint32_t random = seed;
    mutatePattern(values, random);
    EXPECT_EQ(row(DeviceType::Lofi)[0], StepHold);
    EXPECT_EQ(row(DeviceType::Lofi)[3], StepHold);
    moved = row(DeviceType::Stretcher) != std::vector<int32_t>{2, 1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  }
  EXPECT_TRUE(moved) << "a Start with an Off step after it moves later for some seed";
  // A move later leaves the old step Off and the new one Start.
  const std::vector<int32_t> stretcher = row(DeviceType::Stretcher);
  EXPECT_TRUE((stretcher[1] == StepOff && stretcher[2] == StepStart) ||
              (stretcher[5] == StepOff && stretcher[6] == StepStart));
}

TEST_F(Randomizers, MutateSettingsStaysNearAndKeepsFilterPanAndVolume) {
  const int32_t weight = deviceBlockIndex(DeviceType::Delay, block::weight);
  bool (*filterPanVolume)(int32_t) = [](int32_t c) {
    return c == block::filter || c == block::pan || c == block::volume;
  };
  table.setPlain(deviceBlockIndex(DeviceType::Delay, block::filter), 3);
  table.setPlain(deviceBlockIndex(DeviceType::Delay, block::pan), 0.2f);
  const std::vector<float> kept = cells(filterPanVolume);
  for (uint32_t seed = 1; seed < 50; ++seed) {
    table.setPlain(weight, 0.95f);
    uint32_t random = seed;
    randomizeDeviceSettings(values, random, 0.12f);
    EXPECT_GE(table.plain(weight), 0.83f - 1e-6f) << seed;
    EXPECT_LE(table.plain(weight), 1.0f) << seed;
    EXPECT_EQ(cells(filterPanVolume), kept);
  }
}

TEST_F(Randomizers, RandomSceneKeepsPanAndVolumeAndSetsANewSeed) {
  bool (*panVolume)(int32_t) = [](int32_t c) { return c == block::pan || c == block::volume; };
  const std::vector<float> kept = cells(panVolume);
  table.setPlain(param::randScene, 1.0f);
  uint32_t random = 4242;
  randomScene(values, random);
  EXPECT_EQ(cells(panVolume), kept);
  EXPECT_EQ(table.plain(param::randScene), 0.0f);
  EXPECT_EQ(table.plain(param::seed), float(random % 1000000u)) << "the last draw gives the Seed";
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) {
    EXPECT_GE(table.plain(deviceBlockIndex(d, block::mix)), 0.6f) << "at least 60 % wet";
    for (int32_t k = 0; k < kDeviceSlotCount; ++k) {
      const int32_t n = deviceChoiceCount(d, k);
      if (n > 0) {
        EXPECT_LT(table.plain(deviceParameterIndex(d, k)), float(n));
      }
    }
  }
  // Unused slots keep their values.
  EXPECT_EQ(table.normalized(deviceParameterIndex(DeviceType::TapeStop, 4)), 0.0f);
}

TEST_F(Randomizers, SameSeedSameResultAndEveryWriteIsReported) {
  int32_t reported = 0;
  ParameterValues counting(table, [&](int32_t, float) { ++reported; });
  uint32_t a = 777;
  randomScene(counting, a);
  std::vector<float> first;
  for (int32_t i = 0; i < kParameterCount; ++i) first.push_back(table.normalized(i));
  EXPECT_GT(reported, kDeviceTypeCount * kPatternLength);

  ParameterTable fresh;
  buildParameterTable(fresh);
  ParameterValues again(fresh);
  uint32_t b = 777;
  randomScene(again, b);
  EXPECT_EQ(a, b);
  for (int32_t i = 0; i < kParameterCount; ++i) ASSERT_EQ(fresh.normalized(i), first[size_t(i)]) << i;

  clearPatterns(again);
  for (int32_t i = stepIndex(0, 0); i < kParameterCount; ++i) ASSERT_EQ(fresh.normalized(i), 0.0f);
}

}  // namespace
