// The state chunk through effGetChunk and effSetChunk of the built plug-in: its layout, the
// bit-exact round trip, the chunks that are refused whole and the entries that are skipped or
// read from their plain value.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChunkBytes.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

using fz::testing::appendEntry;
using fz::testing::appendOwnBlock;
using fz::testing::Bytes;
using fz::testing::header;

constexpr int32_t kParameterCount = 911;
constexpr int32_t kVolume = 0;
constexpr int32_t kMix = 1;
constexpr int32_t kPan = 2;
constexpr int32_t kTrigger = 4;  // Choice of four: Host, Gate, Latch, Free
constexpr int32_t kBeats = 5;    // Integer 1..8
constexpr int32_t kSeed = 8;     // Integer 0..999999
constexpr int32_t kLoaded = 16;  // status: its text is the current name

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The library worker acts on these by itself: the Bank and Program selection (9, 10), the
// triggers (11..14), the status values (16..18) and the Dice triggers (196..206). Random states
// leave them alone so that nothing but the chunk changes the cells.
bool workerTouches(int32_t index) {
  return (index >= 9 && index <= 14) || (index >= 16 && index <= 18) || (index >= 196 && index <= 206);
}

std::vector<uint32_t> bitsOf(const std::vector<float>& values) {
  std::vector<uint32_t> bits;
  for (float value : values) bits.push_back(std::bit_cast<uint32_t>(value));
  return bits;
}

class StateChunk : public ::testing::Test {
 protected:
  void SetUp() override { loadFresh(); }

  void loadFresh() {
    plugin = nullptr;
    std::string error;
    plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_EQ(plugin->numParams(), kParameterCount);
  }

  std::vector<float> values() {
    std::vector<float> all;
    for (int32_t i = 0; i < kParameterCount; ++i) all.push_back(plugin->getParameter(i));
    return all;
  }

  // Any float pattern from 0 to 1, denormals included, for every parameter the worker leaves alone.
  void setRandomState(std::mt19937& random) {
    std::uniform_int_distribution<uint32_t> pattern(0, std::bit_cast<uint32_t>(1.0f));
    for (int32_t i = 0; i < kParameterCount; ++i) {
      if (!workerTouches(i)) plugin->setParameter(i, std::bit_cast<float>(pattern(random)));
    }
  }

  std::unique_ptr<vsthost::LoadedPlugin> plugin;
};

TEST_F(StateChunk, FreshChunkHoldsEveryParameterInIndexOrderAndTheName) {
  const Bytes bytes = plugin->getChunk();
  const fz::testing::ParsedChunk chunk = fz::testing::parse(bytes);
  EXPECT_EQ(chunk.magic, "DRLP");
  EXPECT_EQ(chunk.version, 2u);
  ASSERT_EQ(chunk.entries.size(), static_cast<size_t>(kParameterCount));
  EXPECT_EQ(chunk.entries[0].id, "volume");
  EXPECT_EQ(chunk.entries[168].id, "SHUFs6");
  EXPECT_EQ(chunk.entries[910].id, "stSHUF63");
  for (int32_t i = 0; i < kParameterCount; ++i) {
    EXPECT_EQ(std::bit_cast<uint32_t>(chunk.entries[static_cast<size_t>(i)].normalized),
              std::bit_cast<uint32_t>(plugin->getParameter(i)))
        << "index " << i;
  }
  // Plain values: Volume 0.5, Trigger "Free" (3), Beats 4, Seed 1234.
  EXPECT_EQ(chunk.entries[kVolume].plain, 0.5f);
  EXPECT_EQ(chunk.entries[kTrigger].plain, 3.0f);
  EXPECT_EQ(chunk.entries[kBeats].plain, 4.0f);
  EXPECT_EQ(chunk.entries[kSeed].plain, 1234.0f);
  EXPECT_EQ(chunk.ownBlock, fz::testing::frizzetBlock("Frizzet"));
  EXPECT_EQ(chunk.unreadBytes, 0u);
}

TEST_F(StateChunk, RandomStatesComeBackBitIdentical) {
  std::mt19937 random(20261230);
  for (int round = 0; round < 3; ++round) {
    setRandomState(random);
    const std::vector<float> saved = values();
    const Bytes chunk = plugin->getChunk();
    setRandomState(random);
    ASSERT_TRUE(plugin->setChunk(chunk));
    EXPECT_EQ(bitsOf(values()), bitsOf(saved)) << "round " << round;
    EXPECT_EQ(plugin->getChunk(), chunk) << "round " << round;
  }
}

// Three entries that would change Volume, Mix and Pan.
Bytes threeEntries() {
  Bytes bytes;
  appendEntry(bytes, "volume", 0.1f, 0.1f);
  appendEntry(bytes, "mix", 0.2f, 0.2f);
  appendEntry(bytes, "pan", 0.3f, 0.3f);
  return bytes;
}

Bytes chunkOf(uint32_t count, const Bytes& entries) {
  Bytes bytes = header(2, count);
  bytes.insert(bytes.end(), entries.begin(), entries.end());
  return bytes;
}

Bytes prefix(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); }

TEST_F(StateChunk, RefusedChunksChangeNothing) {
  constexpr size_t kEntrySize = 1 + 6 + 8;  // "volume"
  constexpr size_t kThirdEntry = 12 + kEntrySize + (1 + 3 + 8);
  Bytes full = chunkOf(3, threeEntries());
  appendOwnBlock(full, fz::testing::frizzetBlock("Refused"));
  Bytes wrongMagic = full;
  wrongMagic[3] = 'Q';
  struct Case {
    const char* name;
    Bytes chunk;
  } cases[] = {
      {"empty", {}},
      {"11 bytes", prefix(full, 11)},
      {"wrong magic", wrongMagic},
      {"count without entries", prefix(full, 12)},
      {"cut inside the first id", prefix(full, 12 + 3)},
      {"cut after the third id", prefix(full, kThirdEntry + 1 + 3)},
      {"cut inside the third plain value", prefix(full, kThirdEntry + 1 + 3 + 2)},
      {"cut inside the third normalized value", prefix(full, kThirdEntry + 1 + 3 + 4 + 3)},
      {"count above the entries", chunkOf(4, threeEntries())},
  };
  const std::vector<uint32_t> before = bitsOf(values());
  const Bytes chunkBefore = plugin->getChunk();
  for (const Case& c : cases) {
    EXPECT_FALSE(plugin->setChunk(c.chunk)) << c.name;
    EXPECT_EQ(bitsOf(values()), before) << c.name;
  }
  EXPECT_EQ(plugin->getChunk(), chunkBefore);
  EXPECT_TRUE(plugin->setChunk(full));
}

struct AcceptedCase {
  const char* name;
  Bytes chunk;
  std::vector<std::pair<int32_t, float>> changed;  // index, expected cell; every other cell stays
};

std::vector<AcceptedCase> acceptedCases() {
  std::vector<AcceptedCase> cases;
  auto add = [&cases](const char* name, uint32_t version, auto fillEntries,
                      std::vector<std::pair<int32_t, float>> changed) {
    Bytes entries;
    const uint32_t count = fillEntries(entries);
    Bytes bytes = header(version, count);
    bytes.insert(bytes.end(), entries.begin(), entries.end());
    appendOwnBlock(bytes, fz::testing::frizzetBlock("Accepted"));
    cases.push_back({name, bytes, std::move(changed)});
  };
  add("count 0", 2, [](Bytes&) { return 0u; }, {});
  add("version 1 takes the plain values", 1,
      [](Bytes& b) {
        appendEntry(b, "volume", 0.25f);
        appendEntry(b, "beats", 6.0f);
        appendEntry(b, "trigger", 2.0f);
        appendEntry(b, "seed", 500000.0f);
        return 4u;
      },
      {{kVolume, 0.25f}, {kBeats, 5.0f / 7.0f}, {kTrigger, 2.0f / 3.0f}, {kSeed, 500000.0f / 999999.0f}});
  add("version 0 takes the plain values", 0,
      [](Bytes& b) {
        appendEntry(b, "mix", 0.75f);
        return 1u;
      },
      {{kMix, 0.75f}});
  add("version 3 reads the normalized values", 3,
      [](Bytes& b) {
        appendEntry(b, "mix", 0.75f, 0.75001f);
        return 1u;
      },
      {{kMix, 0.75001f}});
  add("ids in another order, some missing", 2,
      [](Bytes& b) {
        appendEntry(b, "pan", 0.125f, 0.125f);
        appendEntry(b, "beats", 8.0f, 1.0f);
        appendEntry(b, "volume", 0.375f, 0.375f);
        return 3u;
      },
      {{kPan, 0.125f}, {kBeats, 1.0f}, {kVolume, 0.375f}});
  add("unknown ids are skipped", 2,
      [](Bytes& b) {
        appendEntry(b, "nosuch", 0.5f, 0.5f);
        appendEntry(b, "vol", 0.5f, 0.1f);
        appendEntry(b, "volumes", 0.5f, 0.1f);
        appendEntry(b, "", 0.5f, 0.1f);
        appendEntry(b, "pan", 0.25f, 0.25f);
        return 5u;
      },
      {{kPan, 0.25f}});
  add("a disagreeing choice takes the plain value", 2,
      [](Bytes& b) {
        appendEntry(b, "trigger", 2.0f, 0.9f);
        return 1u;
      },
      {{kTrigger, 2.0f / 3.0f}});
  add("the normalized value wins within the tolerance", 2,
      [](Bytes& b) {
        appendEntry(b, "volume", 0.25f, 0.2501f);
        appendEntry(b, "mix", 0.25f, 0.2502f);
        return 2u;
      },
      {{kVolume, 0.2501f}, {kMix, 0.25f}});
  add("a normalized value outside 0..1 takes the plain value", 2,
      [](Bytes& b) {
        appendEntry(b, "mix", 0.3f, 1.5f);
        appendEntry(b, "pan", 0.0f, -0.0001f);
        return 2u;
      },
      {{kMix, 0.3f}, {kPan, 0.0f}});
  add("a plain value outside the range is clamped", 2,
      [](Bytes& b) {
        appendEntry(b, "beats", 100.0f, 2.0f);
        appendEntry(b, "trigger", -7.0f, -1.0f);
        return 2u;
      },
      {{kBeats, 1.0f}, {kTrigger, 0.0f}});
  add("a plain value that is not a number skips the entry", 2,
      [](Bytes& b) {
        appendEntry(b, "volume", kNaN, 0.7f);
        appendEntry(b, "mix", kInfinity, 0.7f);
        appendEntry(b, "pan", -kInfinity, 0.7f);
        appendEntry(b, "beats", 2.0f, 1.0f / 7.0f);
        return 4u;
      },
      {{kBeats, 1.0f / 7.0f}});
  add("a version 1 plain value that is not a number skips the entry", 1,
      [](Bytes& b) {
        appendEntry(b, "volume", kNaN);
        appendEntry(b, "mix", 0.5f);
        return 2u;
      },
      {{kMix, 0.5f}});
  add("a normalized value that is not a number takes the plain value", 2,
      [](Bytes& b) {
        appendEntry(b, "mix", 0.3f, kNaN);
        appendEntry(b, "pan", 0.1f, kInfinity);
        return 2u;
      },
      {{kMix, 0.3f}, {kPan, 0.1f}});
  return cases;
}

TEST_F(StateChunk, AcceptedChunksChangeTheNamedParametersOnly) {
  for (const AcceptedCase& c : acceptedCases()) {
    std::vector<float> expected = values();
    for (const auto& [index, value] : c.changed) expected[static_cast<size_t>(index)] = value;
    EXPECT_TRUE(plugin->setChunk(c.chunk)) << c.name;
    const std::vector<float> restored = values();
    for (int32_t i = 0; i < kParameterCount; ++i) {
      EXPECT_EQ(std::bit_cast<uint32_t>(restored[static_cast<size_t>(i)]),
                std::bit_cast<uint32_t>(expected[static_cast<size_t>(i)]))
          << c.name << ": index " << i << " holds " << restored[static_cast<size_t>(i)] << ", expected "
          << expected[static_cast<size_t>(i)];
    }
    loadFresh();  // back to the defaults for the next case
  }
}

TEST_F(StateChunk, OwnBlockRestoresTheNameCutTo200BytesWhenWritten) {
  std::string longName;
  for (int i = 0; i < 255; ++i) longName += static_cast<char>('a' + i % 26);
  const struct {
    std::string restored;
    std::string written;
  } cases[] = {{"Night Drive", "Night Drive"}, {"", ""}, {longName, longName.substr(0, 200)}};
  for (const auto& c : cases) {
    Bytes bytes = header(2, 0);
    appendOwnBlock(bytes, fz::testing::frizzetBlock(c.restored));
    ASSERT_TRUE(plugin->setChunk(bytes));
    EXPECT_EQ(fz::testing::parse(plugin->getChunk()).ownBlock, fz::testing::frizzetBlock(c.written));
  }
}

// A restored name reaches the host as valid UTF-8, whole characters at a time and without control
// characters, while the chunk keeps it as it was.
TEST_F(StateChunk, RestoredNamesAreShownCutAtCharactersAndWithoutControlCharacters) {
  std::string umlauts;
  for (int i = 0; i < 16; ++i) umlauts += "\xc3\xa4";  // "ä", two bytes each
  const struct {
    std::string restored;
    std::string shown;
  } cases[] = {{umlauts, umlauts.substr(0, 30)},
               {"Tab\tand\nline\x7f", "Tab and line "},
               {std::string("Nul\0in", 6), "Nul in"},
               {std::string(29, 'x') + "\xe2\x82\xac", std::string(29, 'x')},  // a three-byte character
               {"ab\xc3", "ab?"},                                              // a character cut short
               {"\xff\xfe\xc0\xaf\xed\xa0\x80", "???????"}};                   // no UTF-8 at all
  for (const auto& c : cases) {
    Bytes bytes = header(2, 0);
    appendOwnBlock(bytes, fz::testing::frizzetBlock(c.restored));
    ASSERT_TRUE(plugin->setChunk(bytes));
    EXPECT_EQ(plugin->parameterDisplay(kLoaded), c.shown);
    EXPECT_EQ(fz::testing::parse(plugin->getChunk()).ownBlock, fz::testing::frizzetBlock(c.restored));
  }
}

// A chunk written once by the tests' own code and kept with the sources: every build, on every
// processor, restores the values it holds and writes it back byte for byte.
TEST_F(StateChunk, ReferenceChunkIsReadAndWrittenAlikeByEveryBuild) {
  const Bytes reference = fz::testing::readFile(FRIZZET_TEST_DATA_DIR "/reference-chunk.bin");
  ASSERT_FALSE(reference.empty());
  const fz::testing::ParsedChunk chunk = fz::testing::parse(reference);
  ASSERT_EQ(chunk.entries.size(), static_cast<size_t>(kParameterCount));
  ASSERT_TRUE(plugin->setChunk(reference));
  for (int32_t i = 0; i < kParameterCount; ++i) {
    EXPECT_EQ(std::bit_cast<uint32_t>(plugin->getParameter(i)),
              std::bit_cast<uint32_t>(chunk.entries[static_cast<size_t>(i)].normalized))
        << "index " << i;
  }
  EXPECT_EQ(plugin->getChunk(), reference);
}

}  // namespace
