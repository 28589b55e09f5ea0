// Runs more than one thread: its test binary carries the ctest label "threads".
// The audio thread's conversion of the value cells into plain values, which converts only the
// cells stored since its last call: after every kind of store, from any thread, the plain values
// are those that converting every cell gives.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "params/DeviceParameters.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"

using namespace fz;

namespace {

uint32_t nextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

float unitRandom(uint32_t& state) { return float(nextRandom(state) >> 8) / 16777216.0f; }

class PlainConversion : public ::testing::Test {
 protected:
  PlainConversion() { buildParameterTable(table); }

  // What converting every cell gives, compared with what the changed cells' conversion left.
  void expectFullConversion() {
    for (int32_t i = 0; i < kParameterCount; ++i) {
      ASSERT_EQ(plain[size_t(i)], table.plain(i)) << "parameter " << i;
    }
  }

  // A few stores: plain and normalized values, the same value again, values outside 0..1 and not
  // numbers (ignored), at indices of every kind and outside the table.
  void storeAtRandom(uint32_t& state) {
    const uint32_t count = nextRandom(state) % 6;
    for (uint32_t c = 0; c < count; ++c) {
      const auto index = int32_t(nextRandom(state) % (kParameterCount + 2)) - 1;
      switch (nextRandom(state) % 5) {
        case 0: table.setNormalized(index, unitRandom(state)); break;
        case 1: table.setNormalized(index, table.normalized(index)); break;
        case 2: table.setNormalized(index, 3.0f * unitRandom(state) - 1.0f); break;
        case 3: table.setNormalized(index, std::numeric_limits<float>::quiet_NaN()); break;
        default: table.setPlain(index, table.descriptor(index < 0 ? 0 : index % kParameterCount).max); break;
      }
    }
  }

  ParameterTable table;
  std::vector<float> plain = std::vector<float>(kParameterCount, -1.0f);
};

TEST_F(PlainConversion, FirstCallConvertsEveryCell) {
  table.convertChanged(plain.data(), kParameterCount);
  expectFullConversion();
}

TEST_F(PlainConversion, MatchesAFullConversionAfterStoresFromThisThreadAndFromOthers) {
  table.convertChanged(plain.data(), kParameterCount);
  uint32_t state = 0x1234567u;
  for (int round = 0; round < 400; ++round) {
    if (round % 7 == 3) {
      std::thread([this, &state] { storeAtRandom(state); }).join();
    } else {
      storeAtRandom(state);
    }
    table.convertChanged(plain.data(), kParameterCount);
    expectFullConversion();
  }
}

TEST_F(PlainConversion, StoresMadeDuringAConversionAreConvertedByTheNext) {
  table.convertChanged(plain.data(), kParameterCount);
  std::atomic<bool> stop{false};
  std::thread writer([this, &stop] {
    uint32_t state = 99u;
    while (!stop.load(std::memory_order_relaxed)) storeAtRandom(state);
  });
  for (int call = 0; call < 2000; ++call) table.convertChanged(plain.data(), kParameterCount);
  stop.store(true, std::memory_order_relaxed);
  writer.join();
  table.convertChanged(plain.data(), kParameterCount);
  expectFullConversion();
}

TEST_F(PlainConversion, EntriesBeyondTheGivenCountAreLeftAlone) {
  table.convertChanged(plain.data(), param::swing);
  for (int32_t i = 0; i < kParameterCount; ++i) {
    EXPECT_EQ(plain[size_t(i)], i < param::swing ? table.plain(i) : -1.0f) << "parameter " << i;
  }
}

}  // namespace
