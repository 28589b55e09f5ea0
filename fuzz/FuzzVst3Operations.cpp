// Sequences of VST 3 host calls on one component, its entry point linked in: states through
// streams that hand out any number of bytes at a time, blocks with parameter changes at any
// offsets (also outside the block, out of order, not numbers) and notes of any kind, values and
// texts by any ID, rates, activation and bus calls. Every block's output must stay finite and
// bounded, every accepted state must be accepted again as the component writes it, and nothing may
// crash or leak.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/OutputChecks.h"
#include "tools/vst3host/HostObjects.h"
#include "vst3/Vst3.h"

extern "C" drel::vst3::IPluginFactory* GetPluginFactory();

using namespace fz;

namespace {

constexpr int32_t kMaxFrames = 1024;
constexpr uint32_t kIdRange = 913 + 4;  // the parameters, Bypass, Program and IDs beyond them

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

class Input {
 public:
  Input(const uint8_t* bytes, size_t count) : data(bytes), size(count) {}
  bool empty() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
  double value() {
    const uint8_t pick = byte();
    if (pick == 250) return std::numeric_limits<double>::quiet_NaN();
    if (pick == 251) return -1.0;
    if (pick == 252) return 2.0;
    return pick / 249.0;
  }
  std::vector<uint8_t> bytes(size_t count) {
    std::vector<uint8_t> out;
    while (out.size() < count && !empty()) out.push_back(byte());
    return out;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

// One component for the whole run, as a host keeps one instance.
struct Component {
  Component() {
    drel::vst3::IPluginFactory* factory = GetPluginFactory();
    drel::vst3::PClassInfo info{};
    if (factory->getClassInfo(0, &info) != drel::vst3::kResultOk) fail("no class");
    void* object = nullptr;
    if (factory->createInstance(reinterpret_cast<const char*>(info.cid),
                                reinterpret_cast<const char*>(drel::vst3::kIComponentIid.bytes),
                                &object) != drel::vst3::kResultOk)
      fail("no component");
    component = static_cast<drel::vst3::IComponent*>(object);
    component->initialize(nullptr);
    component->queryInterface(reinterpret_cast<const char*>(drel::vst3::kIAudioProcessorIid.bytes),
                              reinterpret_cast<void**>(&processor));
    component->queryInterface(reinterpret_cast<const char*>(drel::vst3::kIEditControllerIid.bytes),
                              reinterpret_cast<void**>(&controller));
    if (processor == nullptr || controller == nullptr) fail("no processor or controller");
    setup(44100.0);
    component->setActive(1);
  }

  void setup(double rate) {
    drel::vst3::ProcessSetup setup{drel::vst3::kRealtime, drel::vst3::kSample32, kMaxFrames, rate};
    processor->setupProcessing(setup);
  }

  drel::vst3::IComponent* component = nullptr;
  drel::vst3::IAudioProcessor* processor = nullptr;
  drel::vst3::IEditController* controller = nullptr;
  std::vector<float> buffers[4] = {std::vector<float>(kMaxFrames), std::vector<float>(kMaxFrames),
                                   std::vector<float>(kMaxFrames), std::vector<float>(kMaxFrames)};
  int64_t position = 0;
};

Component& component() {
  static Component instance;
  return instance;
}

void restoreState(Component& c, Input& input) {
  const size_t length = input.word();
  vst3host::MemoryStream stream(input.bytes(length));
  stream.largestRead = 1 + input.byte();
  if (c.component->setState(&stream) != drel::vst3::kResultOk) return;
  vst3host::MemoryStream written;
  if (c.component->getState(&written) != drel::vst3::kResultOk) fail("no state after an accepted one");
  written.position = 0;
  if (c.component->setState(&written) != drel::vst3::kResultOk) fail("the component refused the state it wrote");
}

void processBlock(Component& c, Input& input) {
  const int32_t frames = static_cast<int32_t>(input.word() % (kMaxFrames + 1));
  vst3host::ParamChanges changes;
  const int points = input.byte() % 16;
  for (int p = 0; p < points; ++p) {
    const drel::vst3::ParamID id = input.word() % kIdRange;
    const auto offset = static_cast<int32_t>(static_cast<int16_t>(input.word()));
    changes.add(id < 913 ? id : 100000 + (id - 913), offset, input.value());
  }
  vst3host::EventList events;
  const int notes = input.byte() % 8;
  for (int n = 0; n < notes; ++n) {
    drel::vst3::Event event{};
    event.busIndex = input.byte() % 2;
    event.sampleOffset = static_cast<int16_t>(input.word());
    event.type = input.byte() % 4;
    event.noteOn.channel = static_cast<int16_t>(input.word());
    event.noteOn.pitch = static_cast<int16_t>(input.word());
    event.noteOn.velocity = static_cast<float>(input.value());
    events.events.push_back(event);
  }
  vst3host::ParamChanges reported;
  drel::vst3::ProcessContext context{};
  const uint8_t state = input.byte();
  context.state = (state & 1 ? drel::vst3::kPlaying : 0u) | (state & 2 ? drel::vst3::kTempoValid : 0u) |
                  (state & 4 ? drel::vst3::kProjectTimeMusicValid : 0u) | drel::vst3::kTimeSigValid;
  context.tempo = state & 8 ? 1e9 : 30.0 + input.byte();
  context.projectTimeSamples = c.position;
  context.projectTimeMusic = static_cast<double>(c.position) / 22050.0;
  context.timeSigNumerator = 4;
  context.timeSigDenominator = 4;
  float* inputs[] = {c.buffers[0].data(), c.buffers[1].data()};
  float* outputs[] = {c.buffers[2].data(), c.buffers[3].data()};
  for (int32_t i = 0; i < frames; ++i) inputs[0][i] = inputs[1][i] = std::sin(0.05f * float(c.position + i));
  drel::vst3::AudioBusBuffers in{};
  in.numChannels = 2;
  in.channelBuffers32 = inputs;
  drel::vst3::AudioBusBuffers out{};
  out.numChannels = 2;
  out.channelBuffers32 = outputs;
  drel::vst3::ProcessData data{drel::vst3::kRealtime,
                               drel::vst3::kSample32,
                               frames,
                               1,
                               1,
                               &in,
                               &out,
                               &changes,
                               &reported,
                               &events,
                               nullptr,
                               &context};
  if (state & 16) data.processContext = nullptr;
  if (state & 32) data.inputEvents = nullptr;
  c.processor->process(data);
  for (int channel = 0; channel < 2; ++channel) {
    if (fz::testing::firstBadSample(outputs[channel], static_cast<size_t>(frames)) >= 0) fail("a bad output sample");
  }
  c.position += frames;
}

void textsAndValues(Component& c, Input& input) {
  const drel::vst3::ParamID id = input.word() % kIdRange;
  drel::vst3::String128 text{};
  c.controller->getParamStringByValue(id, input.value(), text);
  drel::vst3::String128 typed{};
  const int length = input.byte() % 24;
  for (int i = 0; i < length; ++i) typed[i] = static_cast<drel::vst3::TChar>(input.word());
  drel::vst3::ParamValue value = 0.0;
  if (c.controller->getParamValueByString(id, typed, value) == drel::vst3::kResultOk &&
      !(value >= 0.0 && value <= 1.0)) {
    fail("a text read as a value outside 0..1");
  }
  c.controller->getParamValueByString(id, text, value);
  c.controller->setParamNormalized(id < 913 ? id : 100001, input.value());
  drel::vst3::ParameterInfo info{};
  c.controller->getParameterInfo(static_cast<int32_t>(input.word() % 920), info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Component& c = component();
  Input input(data, size);
  while (!input.empty()) {
    switch (input.byte() % 6) {
      case 0: restoreState(c, input); break;
      case 1: processBlock(c, input); break;
      case 2: textsAndValues(c, input); break;
      case 3: {
        const double rates[] = {44100.0, 96000.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 8000.0};
        c.setup(rates[input.byte() % 6]);
        break;
      }
      case 4: c.component->setActive(input.byte() % 2); break;
      case 5: {
        drel::vst3::BusInfo bus{};
        c.component->getBusInfo(input.byte() % 3, input.byte() % 3, input.byte() % 3 - 1, bus);
        c.component->activateBus(input.byte() % 3, input.byte() % 3, input.byte() % 3 - 1, input.byte() % 2);
        drel::vst3::SpeakerArrangement arrangement = input.word();
        c.processor->setBusArrangements(&arrangement, input.byte() % 2, &arrangement, 1);
        c.processor->canProcessSampleSize(input.byte() % 3);
        break;
      }
    }
  }
  // Active again for the next input, as a host leaves it.
  c.component->setActive(1);
  return 0;
}
