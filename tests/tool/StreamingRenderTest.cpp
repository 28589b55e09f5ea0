// frizzet-host renders a block at a time: its output equals the plug-in run over the whole input
// held in memory, in the same host blocks (with an automation ramp set block by block, too), and
// a long render takes no more memory than a short one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tool/ToolRun.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

// The VST 2 edition as the tool's host prepares it, its library worker done with its first passes.
std::unique_ptr<vsthost::LoadedPlugin> loadFrizzet(double sampleRate, int32_t blockSize) {
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH);
  plugin->dispatch(vst::effOpen);
  plugin->setSampleRate(sampleRate);
  plugin->setBlockSize(blockSize);
  EXPECT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  return plugin;
}

// The whole input through the plug-in in blocks, as the tool's host sets it up (a fresh instance
// on a factory program, transport playing at 120 BPM in 4/4 from beat 0), then the tail of
// silence; interleaved in the input's layout, a mono input giving the mean of both outputs.
std::vector<float> renderWhole(const tooltest::AudioFileData& input, int32_t blockSize, int32_t program,
                               size_t tailFrames) {
  auto plugin = loadFrizzet(input.sampleRate, blockSize);
  plugin->setProgram(program - 1);  // the tool counts programs from 1
  plugin->transport.playing = true;
  plugin->transport.tempo = 120.0;
  plugin->transport.ppqPos = 0.0;
  plugin->transport.samplePos = 0.0;
  const size_t channels = static_cast<size_t>(input.channels);
  const size_t frames = input.frames() + tailFrames;
  std::vector<float> left(frames, 0.0f), right(frames, 0.0f), outLeft, outRight;
  for (size_t n = 0; n < input.frames(); ++n) {
    left[n] = input.interleaved[n * channels];
    right[n] = input.interleaved[n * channels + channels - 1];
  }
  plugin->resume();
  plugin->processStereo(left, right, outLeft, outRight, blockSize);
  plugin->suspend();
  std::vector<float> output;
  for (size_t n = 0; n < frames; ++n) {
    if (channels == 1) {
      output.push_back(0.5f * (outLeft[n] + outRight[n]));
    } else {
      output.push_back(outLeft[n]);
      output.push_back(outRight[n]);
    }
  }
  return output;
}

TEST(StreamingRender, EqualsTheWholeInputRunThroughThePlugInInTheSameBlocks) {
  struct Case {
    int32_t block;
    int channels;
    int rate;
    double seconds;
    double tail;
    int32_t program;
  };
  const std::vector<Case> cases{
      {512, 2, 48000, 1.0, 0.0, 1},    // the default block, a length that is no multiple of it
      {1, 1, 44100, 0.2, 0.05, 12},    // one frame a block, mono, the tail
      {7, 2, 96000, 0.5, 0.3, 3},      // a block that divides nothing, the input ending within one
      {4096, 1, 22050, 1.3, 1.0, 7},   // blocks longer than the tail
      {65536, 2, 48000, 0.5, 0.0, 5},  // a block longer than the input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("block " + std::to_string(c.block) + ", " + std::to_string(c.channels) + " channels, program " +
                 std::to_string(c.program));
    fz::testing::TempFolder folder;
    const std::string in = folder.path("in.wav"), out = folder.path("out.wav");
    tooltest::writeTestInput(in, c.rate, c.channels, c.seconds);
    const tooltest::ToolResult result = tooltest::runTool(
        {"render", FRIZZET_PLUGIN_PATH, "--quiet", "--input", in, "--out", out, "--block", std::to_string(c.block),
         "--tail", std::to_string(c.tail), "--program", std::to_string(c.program)},
        folder.path());
    ASSERT_EQ(result.status, 0) << result.err;
    const tooltest::AudioFileData input = tooltest::readAudio(in);
    const auto tailFrames = static_cast<size_t>(std::lround(c.tail * c.rate));
    const std::vector<float> expected = renderWhole(input, c.block, c.program, tailFrames);
    const tooltest::AudioFileData rendered = tooltest::readAudio(out);
    ASSERT_EQ(rendered.interleaved.size(), expected.size());
    EXPECT_TRUE(rendered.interleaved == expected);
  }
}

TEST(StreamingRender, ARampSetsItsValueAtTheStartOfEveryBlockFromItsStartToItsEnd) {
  // Mix from 0 at beat 1 to 1 at beat 3, at 120 BPM and 48 kHz in blocks of 1000 frames: a beat
  // is 24000 frames, so the ramp starts within block 24 and ends at the start of block 72.
  constexpr int32_t kBlock = 1000, kMix = 1, kProgram = 6;
  fz::testing::TempFolder folder;
  const std::string in = folder.path("in.wav"), out = folder.path("out.wav");
  tooltest::writeTestInput(in, 48000, 2, 2.0);
  const tooltest::ToolResult result =
      tooltest::runTool({"render", FRIZZET_PLUGIN_PATH, "--quiet", "--input", in, "--out", out, "--block",
                         std::to_string(kBlock), "--program", std::to_string(kProgram), "--automate", "mix=0@1..1@3"},
                        folder.path());
  ASSERT_EQ(result.status, 0) << result.err;

  const tooltest::AudioFileData input = tooltest::readAudio(in);
  auto plugin = loadFrizzet(input.sampleRate, kBlock);
  plugin->setProgram(kProgram - 1);
  plugin->transport.playing = true;
  plugin->transport.tempo = 120.0;
  plugin->resume();
  std::vector<float> expected;
  std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
  for (size_t block = 0; block * kBlock < input.frames(); ++block) {
    const double beat = static_cast<double>(block * kBlock) / 24000.0;
    if (beat + kBlock / 24000.0 > 1.0 && beat <= 3.0)
      plugin->setParameter(kMix, static_cast<float>(std::clamp(beat - 1.0, 0.0, 2.0) / 2.0));
    for (size_t n = 0; n < kBlock; ++n) {
      left[n] = input.interleaved[2 * (block * kBlock + n)];
      right[n] = input.interleaved[2 * (block * kBlock + n) + 1];
    }
    plugin->processStereoBlock(left.data(), right.data(), outLeft.data(), outRight.data(), kBlock);
    for (size_t n = 0; n < kBlock; ++n) expected.insert(expected.end(), {outLeft[n], outRight[n]});
  }
  plugin->suspend();
  EXPECT_TRUE(tooltest::readAudio(out).interleaved == expected);
}

TEST(StreamingRender, ALongRenderTakesNoMoreMemoryThanAShortOne) {
  // Two minutes more of 48 kHz stereo would hold about 90 MiB more if the render held its input
  // and output whole; in blocks it holds the same. The picture is drawn from a summary too.
  fz::testing::TempFolder folder;
  long peaks[2] = {0, 0};
  const char* lengths[2] = {"1", "121"};
  for (int i = 0; i < 2; ++i) {
    const tooltest::ToolResult result =
        tooltest::runTool({"render", FRIZZET_PLUGIN_PATH, "--quiet", "--seconds", lengths[i], "--block", "4096",
                           "--out", folder.path("out.wav"), "--picture", folder.path("out.png")},
                          folder.path());
    ASSERT_EQ(result.status, 0) << result.err;
    peaks[i] = result.peakKilobytes;
  }
  EXPECT_LT(peaks[1] - peaks[0], 24 * 1024) << "peaks " << peaks[0] << " and " << peaks[1] << " KiB";
}

}  // namespace
