// The VST 3 edition through its boundary, beside the VST 2 edition as the reference: the factory
// and the class ID hosts use to replace the VST 2 plug-in, the parameters with their roles, texts
// of any value and values of texts, the program list, the state as the VST 2 chunk byte for byte
// (through streams that hand out little at a time, and hostile ones), a change inside a block at
// its run of 32 frames, the bypass fade, and the status values reported to the host.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "params/ParameterLayout.h"
#include "tests/support/Eventually.h"
#include "tests/support/SceneInput.h"
#include "tools/vst3host/Vst3Host.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "tools/vsthost/VstHost.h"
#include "vst3/Vst3.h"

using namespace fz;

namespace {

float choice(int32_t index, int32_t count) { return float(index) / float(count - 1); }

std::unique_ptr<vst3host::LoadedPlugin> loadVst3() {
  std::string error;
  auto plugin = vst3host::LoadedPlugin::load(FRIZZET_VST3_BUNDLE, &error);
  EXPECT_NE(plugin, nullptr) << error;
  if (plugin) {
    EXPECT_TRUE(vst3host::waitForLibraryWorker(*plugin));
  }
  return plugin;
}

std::unique_ptr<vsthost::LoadedPlugin> loadVst2() {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  EXPECT_NE(plugin, nullptr) << error;
  if (plugin) {
    EXPECT_TRUE(vsthost::waitForLibraryWorker(*plugin));
  }
  return plugin;
}

const vst3host::ParameterDescription* described(const vst3host::LoadedPlugin& plugin, int32_t flag) {
  for (const vst3host::ParameterDescription& parameter : plugin.parameters()) {
    if (parameter.flags & flag) return &parameter;
  }
  return nullptr;
}

std::string hex(const uint8_t* bytes, size_t size) {
  std::string text;
  char digits[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

TEST(Vst3Factory, TheClassIdIsMadeFromTheVst2UniqueIdAsHostsExpectAndModuleInfoSaysSo) {
  auto plugin = loadVst3();
  ASSERT_NE(plugin, nullptr);
  // "VST", 'MgFz' and "frizzet" padded to nine bytes.
  const uint8_t expected[16] = {'V', 'S', 'T', 'M', 'g', 'F', 'z', 'f', 'r', 'i', 'z', 'z', 'e', 't', 0, 0};
  EXPECT_EQ(std::memcmp(plugin->classId(), expected, 16), 0) << hex(plugin->classId(), 16);
  EXPECT_EQ(plugin->className(), "Frizzet");
  EXPECT_EQ(plugin->vendor(), "MOSSGLADE");
  EXPECT_EQ(plugin->subCategories(), "Fx");
  std::ifstream file(std::string(FRIZZET_VST3_BUNDLE) + "/Contents/Resources/moduleinfo.json");
  std::stringstream json;
  json << file.rdbuf();
  EXPECT_NE(json.str().find("\"CID\": \"" + hex(expected, 16) + "\""), std::string::npos) << json.str();
}

TEST(Vst3Parameters, TheirIdsAreTheVst2IndicesWithTheirNamesUnitsAndRoles) {
  auto vst3 = loadVst3();
  auto vst2 = loadVst2();
  ASSERT_TRUE(vst3 && vst2);
  ASSERT_EQ(vst3->numParams(), vst2->numParams() + 2);
  for (int32_t i = 0; i < vst2->numParams(); ++i) {
    const vst3host::ParameterDescription& parameter = vst3->parameters()[size_t(i)];
    ASSERT_EQ(parameter.id, drel::vst3::ParamID(i));
    // The VST 2 name is cut to what its hosts show.
    EXPECT_EQ(parameter.title.compare(0, vst2->parameterName(i).size(), vst2->parameterName(i)), 0) << i;
    EXPECT_EQ(parameter.units, vst2->parameterLabel(i)) << i;
    EXPECT_LE(parameter.shortTitle.size(), parameter.title.size()) << i;
    const bool automatable = vst2->dispatch(drel::vst2::effCanBeAutomated, i) != 0;
    const bool status = i >= param::loaded && i <= param::active;
    EXPECT_EQ((parameter.flags & drel::vst3::kIsReadOnly) != 0, status) << i;
    EXPECT_EQ((parameter.flags & drel::vst3::kCanAutomate) != 0, automatable && !status) << i;
  }
  struct Case {
    int32_t id;
    int32_t steps;
    bool list;
  };
  const Case cases[] = {{param::trigger, 3, true}, {param::mix, 0, false}, {stepIndex(0, 0), 2, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(vst3->parameters()[size_t(c.id)].stepCount, c.steps) << c.id;
    EXPECT_EQ((vst3->parameters()[size_t(c.id)].flags & drel::vst3::kIsList) != 0, c.list) << c.id;
  }
  const vst3host::ParameterDescription* bypass = described(*vst3, drel::vst3::kIsBypass);
  ASSERT_NE(bypass, nullptr);
  EXPECT_EQ(bypass->stepCount, 1);
  const vst3host::ParameterDescription* program = described(*vst3, drel::vst3::kIsProgramChange);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->stepCount, vst2->numPrograms() - 1);
}

TEST(Vst3Parameters, TextsOfAnyValueAndValuesOfTextsAreTheVst2Editions) {
  auto vst3 = loadVst3();
  auto vst2 = loadVst2();
  ASSERT_TRUE(vst3 && vst2);
  const int32_t ids[] = {param::trigger,  param::mix,  param::volume, param::pan, deviceBlockIndex(3, block::cutoff),
                         stepIndex(2, 5), param::swing};
  for (const int32_t id : ids) {
    for (const float value : {0.0f, 0.3f, 0.5f, 1.0f}) {
      const float before = vst3->getParameter(id);
      vst2->setParameter(id, value);
      EXPECT_EQ(vst3->parameterText(id, value), vst2->parameterDisplay(id)) << id << " at " << value;
      EXPECT_EQ(vst3->getParameter(id), before) << "a text changed the value of " << id;
    }
  }
  struct Typed {
    int32_t id;
    std::string text;
    bool read;
  };
  const Typed typed[] = {{param::trigger, "Gate", true},
                         {param::volume, "-6 dB", true},
                         {param::mix, "50%", true},
                         {param::volume, "632 Hz", false},
                         {param::trigger, "nothing", false}};
  for (const Typed& t : typed) {
    double normalized = -1.0;
    EXPECT_EQ(vst3->valueOfText(t.id, t.text, normalized), t.read) << t.text;
    EXPECT_EQ(vst2->setParameterFromText(t.id, t.text), t.read) << t.text;
    if (t.read) {
      EXPECT_FLOAT_EQ(float(normalized), vst2->getParameter(t.id)) << t.text;
    }
  }
}

TEST(Vst3Programs, TheFactoryProgramsAreAProgramListAndTheProgramChangeSelectsThem) {
  auto vst3 = loadVst3();
  auto vst2 = loadVst2();
  ASSERT_TRUE(vst3 && vst2);
  ASSERT_EQ(vst3->numPrograms(), vst2->numPrograms());
  for (int32_t k = 0; k < vst2->numPrograms(); ++k) EXPECT_EQ(vst3->programName(k), vst2->programNameIndexed(k));
  vst3->setProgram(4);
  vst2->setProgram(4);
  EXPECT_EQ(vst3->getChunk(), vst2->getChunk());
  // The host hears of the program's values as output changes, not through a call back into it.
  EXPECT_EQ(vst3->handler.restarts, 0);
  EXPECT_GT(vst3->reported.size(), 10u);
  for (const auto& [id, value] : vst3->reported) {
    EXPECT_FLOAT_EQ(float(value), vst2->getParameter(int32_t(id))) << id;
  }
}

TEST(Vst3State, TheStateIsTheVst2ChunkByteForByteInBothDirections) {
  auto vst3 = loadVst3();
  auto vst2 = loadVst2();
  ASSERT_TRUE(vst3 && vst2);
  vst3->setProgram(7);
  vst2->setProgram(7);
  vst3->setParameter(param::mix, 0.25f);
  vst2->setParameter(param::mix, 0.25f);
  const std::vector<uint8_t> chunk = vst2->getChunk();
  ASSERT_FALSE(chunk.empty());
  EXPECT_EQ(vst3->getChunk(), chunk);

  // A VST 2 session's state into a fresh VST 3 instance, through a stream that hands out 7 bytes
  // at a time.
  auto fresh = loadVst3();
  ASSERT_NE(fresh, nullptr);
  vst3host::MemoryStream stream(chunk);
  stream.largestRead = 7;
  ASSERT_EQ(fresh->component()->setState(&stream), drel::vst3::kResultOk);
  EXPECT_EQ(fresh->getChunk(), chunk);
  EXPECT_FLOAT_EQ(fresh->getParameter(param::mix), 0.25f);
}

TEST(Vst3State, BytesThatAreNoStateAreRefusedAndChangeNothing) {
  auto vst3 = loadVst3();
  ASSERT_NE(vst3, nullptr);
  vst3->setProgram(2);
  const std::vector<uint8_t> before = vst3->getChunk();
  std::vector<uint8_t> cut = before;
  cut.resize(cut.size() / 2);
  const std::vector<std::vector<uint8_t>> hostile = {{}, {1, 2, 3}, cut, std::vector<uint8_t>(100000, 0xFF)};
  for (const std::vector<uint8_t>& bytes : hostile) {
    vst3host::MemoryStream stream(bytes);
    EXPECT_EQ(vst3->component()->setState(&stream), drel::vst3::kResultFalse) << bytes.size();
    EXPECT_EQ(vst3->getChunk(), before);
  }
  EXPECT_EQ(vst3->component()->setState(nullptr), drel::vst3::kInvalidArgument);
  EXPECT_EQ(vst3->component()->getState(nullptr), drel::vst3::kInvalidArgument);
}

// Every device playing, so every frame depends on the values.
template <typename Host>
void playAllTen(Host& plugin) {
  plugin.setParameter(param::trigger, choice(TriggerFree, 4));
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    for (int32_t s = 0; s < kPatternLength; ++s) {
      plugin.setParameter(stepIndex(t, s), choice(s % 4 == 0 ? StepStart : StepHold, 3));
    }
  }
  for (int32_t d = 1; d <= kEffectDeviceCount; ++d) plugin.setParameter(deviceBlockIndex(d, block::mix), 1.0f);
}

// A change at frame 100 of a 256-frame block takes effect at frame 96, the start of its run of 32
// frames: the block sounds as the VST 2 edition does in a block of 96 and one of 160 with the
// change between them.
TEST(Vst3Changes, AChangeInsideABlockTakesEffectAtTheStartOfItsRunOf32Frames) {
  auto vst3 = loadVst3();
  auto vst2 = loadVst2();
  ASSERT_TRUE(vst3 && vst2);
  vst3->start(44100.0, 512);
  vst2->start(44100.0, 512);
  playAllTen(*vst3);
  playAllTen(*vst2);
  std::vector<float> inLeft(512), inRight(512), vst3Left(512), vst3Right(512), vst2Left(512), vst2Right(512);
  uint32_t noise = 12345;
  fz::testing::makeSceneInput(0, 512, noise, inLeft.data(), inRight.data());
  const int32_t volume = deviceBlockIndex(2, block::volume);
  for (int block = 0; block < 4; ++block) {
    float* inputs[] = {inLeft.data(), inRight.data()};
    float* vst3Out[] = {vst3Left.data(), vst3Right.data()};
    if (block == 2) vst3->automate(volume, 100, 0.1);
    vst3->process(inputs, vst3Out, 256);
    float* vst2Out[] = {vst2Left.data(), vst2Right.data()};
    if (block == 2) {
      vst2->process(inputs, vst2Out, 96);
      vst2->setParameter(volume, 0.1f);
      float* in96[] = {inLeft.data() + 96, inRight.data() + 96};
      float* out96[] = {vst2Left.data() + 96, vst2Right.data() + 96};
      vst2->process(in96, out96, 160);
    } else {
      vst2->process(inputs, vst2Out, 256);
    }
    for (int32_t i = 0; i < 256; ++i) {
      ASSERT_EQ(vst3Left[size_t(i)], vst2Left[size_t(i)]) << "block " << block << " frame " << i;
      ASSERT_EQ(vst3Right[size_t(i)], vst2Right[size_t(i)]) << "block " << block << " frame " << i;
    }
  }
  EXPECT_FLOAT_EQ(vst3->getParameter(volume), 0.1f);
}

// Bypassed, the output moves to the dry input over 10 ms and then is the input exactly; the
// processing comes back the same way.
TEST(Vst3Bypass, FadesToTheDrySignalAndBack) {
  auto vst3 = loadVst3();
  ASSERT_NE(vst3, nullptr);
  vst3->start(44100.0, 512);
  playAllTen(*vst3);
  std::vector<float> inLeft(512), inRight(512), outLeft(512), outRight(512);
  uint32_t noise = 777;
  const auto block = [&](int64_t at) {
    fz::testing::makeSceneInput(at, 512, noise, inLeft.data(), inRight.data());
    float* inputs[] = {inLeft.data(), inRight.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    vst3->process(inputs, outputs, 512);
  };
  block(0);
  vst3->setBypass(true);
  block(512);  // the fade: 441 frames
  EXPECT_NE(outLeft[10], inLeft[10]);
  EXPECT_EQ(outLeft[500], inLeft[500]);
  block(1024);
  for (int32_t i = 0; i < 512; ++i) {
    ASSERT_EQ(outLeft[size_t(i)], inLeft[size_t(i)]) << i;
    ASSERT_EQ(outRight[size_t(i)], inRight[size_t(i)]) << i;
  }
  vst3->setBypass(false);
  block(1536);
  EXPECT_NE(outLeft[500], inLeft[500]);
}

// The status values move as the sequencer plays, and the host hears of them as output changes.
TEST(Vst3Status, StepAndActiveAreReportedAsTheyMove) {
  auto vst3 = loadVst3();
  ASSERT_NE(vst3, nullptr);
  vst3->start(44100.0, 512);
  playAllTen(*vst3);
  std::vector<float> in(512, 0.1f), outLeft(512), outRight(512);
  std::vector<double> steps;
  // The worker copies the step the engine plays into Step, so the blocks go on until it has moved.
  EXPECT_TRUE(fz::testing::eventually(
      [&] {
        float* inputs[] = {in.data(), in.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        vst3->process(inputs, outputs, 512);
        const auto step = vst3->reported.find(param::step);
        if (step != vst3->reported.end() && (steps.empty() || steps.back() != step->second)) {
          steps.push_back(step->second);
        }
        return steps.size() >= 3;
      },
      std::chrono::seconds(30)));
  ASSERT_EQ(vst3->reported.count(param::active), 1u);
  EXPECT_EQ(vst3->reported[param::active], 1.0);
  EXPECT_EQ(vst3->parameters()[size_t(param::step)].flags & drel::vst3::kIsReadOnly, drel::vst3::kIsReadOnly);
}

}  // namespace
