// The VST 3 edition's audio path allocates nothing either: its process call, with every device
// playing, parameter changes inside the blocks, notes, the bypass fading and the transport moving,
// neither allocates nor frees after its first block. The host's objects are made before each
// block, so only the plug-in's process call is watched.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "params/ParameterLayout.h"
#include "tests/support/AllocationCounter.h"
#include "tools/vst3host/HostObjects.h"
#include "tools/vst3host/Vst3Host.h"
#include "vst3/Vst3.h"

using namespace fz;

namespace {

constexpr int32_t kMaxFrames = 4096;

float choice(int32_t index, int32_t count) { return float(index) / float(count - 1); }

TEST(Vst3Realtime, ProcessNeitherAllocatesNorFreesAfterTheFirstBlock) {
  std::string error;
  auto plugin = vst3host::LoadedPlugin::load(FRIZZET_VST3_BUNDLE, &error);
  ASSERT_TRUE(plugin) << error;
  plugin->transport.playing = true;
  plugin->start(48000.0, kMaxFrames);
  plugin->setParameter(param::trigger, choice(TriggerFree, 4));
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) plugin->setParameter(deviceBlockIndex(d, block::mix), 1.0f);
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    for (int32_t s = 0; s < kPatternLength; ++s) {
      plugin->setParameter(stepIndex(t, s), choice(s % 4 == 0 ? StepStart : StepHold, 3));
    }
  }
  drel::vst3::ParamID bypassId = 0;
  for (const vst3host::ParameterDescription& parameter : plugin->parameters()) {
    if (parameter.flags & drel::vst3::kIsBypass) bypassId = parameter.id;
  }

  std::vector<float> inLeft(kMaxFrames), inRight(kMaxFrames), outLeft(kMaxFrames), outRight(kMaxFrames);
  for (int32_t i = 0; i < kMaxFrames; ++i) {
    inLeft[size_t(i)] = 0.5f * std::sin(0.01f * float(i));
    inRight[size_t(i)] = 0.5f * std::cos(0.013f * float(i));
  }
  // Output queues for every parameter, with room for points, so the host's side allocates nothing
  // while the plug-in reports its status values.
  vst3host::ParamChanges outputChanges;
  for (const vst3host::ParameterDescription& parameter : plugin->parameters()) {
    int32_t index = 0;
    outputChanges.addParameterData(parameter.id, index);
    outputChanges.queues.back().points.reserve(8);
  }

  const int32_t sizes[] = {512, 1, 32, 100, 4096, 256, 7};
  int64_t samplePosition = 0;
  for (uint32_t round = 0; round < 120; ++round) {
    const int32_t frames = sizes[round % 7];
    vst3host::ParamChanges inputChanges;
    inputChanges.add(param::mix, frames / 2, (round % 5) / 4.0);
    inputChanges.add(deviceBlockIndex(1 + int32_t(round % 10), block::cutoff), 0, (round % 3) / 2.0);
    inputChanges.add(deviceBlockIndex(1 + int32_t(round % 10), block::cutoff), frames - 1, (round % 4) / 3.0);
    inputChanges.add(param::swing, frames / 3, (round % 2) * 0.5);
    if (round % 30 == 15) inputChanges.add(bypassId, frames / 4, 1.0);
    if (round % 30 == 25) inputChanges.add(bypassId, 0, 0.0);
    vst3host::EventList events;
    drel::vst3::Event note{};
    note.sampleOffset = frames / 2;
    note.type = round % 2 ? drel::vst3::kNoteOnEvent : drel::vst3::kNoteOffEvent;
    note.noteOn = {0, 60, 0.0f, 0.8f, 0, -1};
    events.events.push_back(note);
    for (vst3host::ParamQueue& queue : outputChanges.queues) queue.points.clear();

    drel::vst3::ProcessContext context{};
    context.state = drel::vst3::kTempoValid | drel::vst3::kProjectTimeMusicValid | drel::vst3::kTimeSigValid |
                    (round % 3 != 0 ? drel::vst3::kPlaying : 0u);
    context.sampleRate = 48000.0;
    context.tempo = 60.0 + 37.0 * double(round % 7);
    context.projectTimeSamples = samplePosition;
    context.projectTimeMusic = double(samplePosition) / 48000.0 * 2.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    float* inputs[] = {inLeft.data(), inRight.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    drel::vst3::AudioBusBuffers in{};
    in.numChannels = 2;
    in.channelBuffers32 = inputs;
    drel::vst3::AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = outputs;
    drel::vst3::ProcessData data{drel::vst3::kRealtime, drel::vst3::kSample32, frames,  1,       1,       &in, &out,
                                 &inputChanges,         &outputChanges,        &events, nullptr, &context};
    // The first two blocks prepare the plug-in.
    if (round == 2) fz::testing::clear();
    fz::testing::watch(round >= 2);
    plugin->processor()->process(data);
    fz::testing::watch(false);
    samplePosition += frames;
  }
  EXPECT_EQ(fz::testing::allocations(), 0);
  EXPECT_EQ(fz::testing::releases(), 0);
}

}  // namespace
