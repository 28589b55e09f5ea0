// What a state chunk does beyond the values the host can read back: the reset request, the
// worker's skipReload flag, the current name, the calls of parameterChanged; and the checked-in
// chunk files that every build must read and write alike.
//
// FRIZZET_WRITE_CHUNK_FILES=1 frizzet_unit_tests --gtest_filter='ReferenceChunk.*' writes the
// reference chunk and the fuzzer's seed chunks anew.

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include "params/ParameterLayout.h"
#include "plugin/Frizzet.h"
#include "tests/support/ChunkBytes.h"
#include "tests/support/FrizzetInspector.h"
#include "tests/support/RecordingPlugin.h"

using namespace fz;

namespace {

using fz::testing::appendEntry;
using fz::testing::appendOwnBlock;
using fz::testing::Bytes;
using fz::testing::frizzetBlock;
using fz::testing::header;

const std::string kReferenceChunkPath = FRIZZET_TEST_DATA_DIR "/reference-chunk.bin";
const std::string kReferenceName = "Reference State";

Bytes chunkOf(drel::Plugin& plugin) {
  const drel::ChunkView view = plugin.getChunk();
  return Bytes(view.data, view.data + view.size);
}

bool setChunk(drel::Plugin& plugin, const Bytes& bytes) { return plugin.setChunk(bytes.data(), bytes.size()); }

std::vector<uint32_t> cellBits(const drel::Plugin& plugin) {
  std::vector<uint32_t> bits;
  for (int32_t i = 0; i < plugin.parameters.count(); ++i) {
    bits.push_back(std::bit_cast<uint32_t>(plugin.parameters.normalized(i)));
  }
  return bits;
}

// The library worker acts on the Bank and Program selection, the triggers and the status values
// by itself; they keep their defaults in the reference state.
bool workerTouches(int32_t index) {
  return (index >= param::bank && index <= param::clear) || (index >= param::loaded && index <= param::active) ||
         (index >= diceIndex(0) && index < diceIndex(kDeviceTypeCount));
}

// The reference state: every other parameter gets a value of its own, a number of thousandths, so
// that every build computes the same floats.
void setReferenceState(Frizzet& plugin) {
  for (int32_t i = 0; i < plugin.parameters.count(); ++i) {
    if (!workerTouches(i)) plugin.parameters.setNormalized(i, static_cast<float>(i * 389 % 1001) / 1000.0f);
  }
  plugin.setCurrentName(kReferenceName);
}

Bytes referenceChunk() {
  Frizzet plugin;
  setReferenceState(plugin);
  return chunkOf(plugin);
}

// Seeds for the setChunk fuzzer: a complete chunk, an empty one, an old version, one cut inside
// an entry and one with every kind of entry that is skipped or read from its plain value.
void writeChunkFiles() {
  const Bytes reference = referenceChunk();
  fz::testing::writeFile(kReferenceChunkPath, reference);
  const std::string corpus = FRIZZET_FUZZ_CORPUS_DIR;
  fz::testing::writeFile(corpus + "/complete.chunk", reference);
  fz::testing::writeFile(corpus + "/count-0.chunk", header(2, 0));
  Bytes versionOne = header(1, 3);
  appendEntry(versionOne, "volume", 0.25f);
  appendEntry(versionOne, "beats", 6.0f);
  appendEntry(versionOne, "trigger", 2.0f);
  appendOwnBlock(versionOne, frizzetBlock("Version One"));
  fz::testing::writeFile(corpus + "/version-1.chunk", versionOne);
  fz::testing::writeFile(corpus + "/truncated.chunk", Bytes(reference.begin(), reference.begin() + 12 + 40));
  Bytes odd = header(2, 5);
  appendEntry(odd, "nosuch", 1.0f, 1.0f);
  appendEntry(odd, "volume", std::bit_cast<float>(0x7FC00000u), 0.5f);
  appendEntry(odd, "trigger", 2.0f, 0.9f);
  appendEntry(odd, "mix", 0.3f, 1.5f);
  appendEntry(odd, "pan", 0.1f, std::bit_cast<float>(0x7F800000u));
  appendOwnBlock(odd, {'F', 'R', 'Z', '1', 9, 'c', 'u', 't'});
  fz::testing::writeFile(corpus + "/odd-entries.chunk", odd);
}

TEST(ReferenceChunk, IsWrittenByteForByteByEveryBuild) {
  if (std::getenv("FRIZZET_WRITE_CHUNK_FILES") != nullptr) writeChunkFiles();
  const Bytes reference = fz::testing::readFile(kReferenceChunkPath);
  ASSERT_FALSE(reference.empty()) << kReferenceChunkPath;
  EXPECT_EQ(referenceChunk(), reference);
}

TEST(ReferenceChunk, RestoresEveryCellAndTheNameInEveryBuild) {
  Frizzet written;
  setReferenceState(written);
  Frizzet restored;
  ASSERT_TRUE(setChunk(restored, fz::testing::readFile(kReferenceChunkPath)));
  EXPECT_EQ(cellBits(restored), cellBits(written));
  EXPECT_EQ(restored.copyCurrentName(), kReferenceName);
}

struct FlagsCase {
  const char* name;
  Bytes chunk;
  bool accepted;
  bool skipReload;
  std::string currentName;
};

// A chunk with one Volume entry (0.25) followed by the given tail.
Bytes volumeChunk(const Bytes& tail) {
  Bytes bytes = header(2, 1);
  appendEntry(bytes, "volume", 0.25f, 0.25f);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

Bytes withLength(const Bytes& block) {
  Bytes bytes;
  appendOwnBlock(bytes, block);
  return bytes;
}

std::vector<FlagsCase> flagsCases() {
  Bytes tooLong;
  fz::testing::appendU32(tooLong, 50);
  const Bytes named = frizzetBlock("Night Drive");
  tooLong.insert(tooLong.end(), named.begin(), named.end());
  Bytes cutInsideEntry = volumeChunk(withLength(named));
  cutInsideEntry[8] = 2;  // count 2: the own block is read as a second entry that ends too early
  return {
      {"count 0", header(2, 0), true, false, "Frizzet"},
      {"own block", volumeChunk(withLength(named)), true, true, "Night Drive"},
      {"own block with another magic", volumeChunk(withLength({'F', 'R', 'Z', '2', 2, 'n', 'o'})), true, true,
       "Frizzet"},
      {"name beyond the own block", volumeChunk(withLength({'F', 'R', 'Z', '1', 9, 'c', 'u', 't'})), true, true,
       "Frizzet"},
      {"own block shorter than its header", volumeChunk(withLength({'F', 'R', 'Z', '1'})), true, true, "Frizzet"},
      {"empty own block", volumeChunk(withLength({})), true, false, "Frizzet"},
      {"own block longer than the chunk", volumeChunk(tooLong), true, false, "Frizzet"},
      {"no block length", volumeChunk({5, 0, 0}), true, false, "Frizzet"},
      {"cut inside an entry", cutInsideEntry, false, false, "Frizzet"},
      {"11 bytes", Bytes(11, 0), false, false, "Frizzet"},
  };
}

TEST(StateChunkFlags, ResetRequestSkipReloadAndName) {
  Frizzet plugin;
  // The worker consumes skipReload in its passes; stopped, it cannot clear the flag under test.
  FrizzetInspector::worker(plugin).stop();
  for (const FlagsCase& c : flagsCases()) {
    plugin.setCurrentName("Frizzet");
    plugin.takePendingReset();
    FrizzetInspector::skipReload(plugin).store(false);
    plugin.parameters.setNormalized(param::volume, 0.5f);
    EXPECT_EQ(setChunk(plugin, c.chunk), c.accepted) << c.name;
    EXPECT_EQ(plugin.takePendingReset(), c.accepted) << c.name;
    EXPECT_EQ(FrizzetInspector::skipReload(plugin).load(), c.skipReload) << c.name;
    EXPECT_EQ(plugin.copyCurrentName(), c.currentName) << c.name;
    const bool hasVolumeEntry = c.chunk.size() > 12 && c.chunk[8] != 0;
    EXPECT_EQ(plugin.parameters.normalized(param::volume), c.accepted && hasVolumeEntry ? 0.25f : 0.5f) << c.name;
  }
}

TEST(StateChunkFlags, NameOf300BytesIsKeptAsItsFirst200) {
  std::string longName;
  for (int i = 0; i < 300; ++i) longName += static_cast<char>('A' + i % 26);
  Frizzet written;
  written.setCurrentName(longName);
  const Bytes chunk = chunkOf(written);
  EXPECT_EQ(fz::testing::parse(chunk).ownBlock, frizzetBlock(longName.substr(0, 200)));
  Frizzet restored;
  ASSERT_TRUE(setChunk(restored, chunk));
  EXPECT_EQ(restored.copyCurrentName(), longName.substr(0, 200));
}

TEST(StateChunkFlags, EveryRestoredEntryIsReportedWithItsPlainValue) {
  fz::testing::RecordingPlugin plugin;
  Bytes bytes = header(2, 4);
  appendEntry(bytes, "beats", 6.0f, 5.0f / 7.0f);
  appendEntry(bytes, "nosuch", 1.0f, 1.0f);
  appendEntry(bytes, "trigger", 2.0f, 0.9f);
  appendEntry(bytes, "mix", std::bit_cast<float>(0x7FC00000u), 0.5f);
  ASSERT_TRUE(setChunk(plugin, bytes));
  ASSERT_EQ(plugin.changes.size(), 2u);
  EXPECT_EQ(plugin.changes[0].index, fz::testing::RecordingPlugin::kInteger);
  EXPECT_EQ(plugin.changes[0].plain, 6.0f);
  EXPECT_EQ(plugin.changes[1].index, fz::testing::RecordingPlugin::kChoice);
  EXPECT_EQ(plugin.changes[1].plain, 2.0f);

  // A chunk cut inside its last entry reports nothing.
  plugin.changes.clear();
  bytes.resize(bytes.size() - 1);
  EXPECT_FALSE(setChunk(plugin, bytes));
  EXPECT_TRUE(plugin.changes.empty());
}

TEST(StateChunkFlags, PluginWithoutOwnStateWritesAnEmptyOwnBlock) {
  fz::testing::RecordingPlugin plugin;
  const fz::testing::ParsedChunk chunk = fz::testing::parse(chunkOf(plugin));
  ASSERT_EQ(chunk.entries.size(), 4u);
  EXPECT_EQ(chunk.entries[1].id, "trigger");
  EXPECT_EQ(chunk.entries[1].plain, 3.0f);
  EXPECT_TRUE(chunk.ownBlock.empty());
  EXPECT_EQ(chunk.unreadBytes, 0u);
}

}  // namespace
