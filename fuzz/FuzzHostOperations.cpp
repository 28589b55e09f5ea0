// A sequence of host operations, one after the other as the bytes say: parameter values and
// texts, blocks of many sizes in every buffer layout, chunks (the plug-in's own, damaged or
// made of the input's bytes), programs, events, sample rates and block sizes, suspend and
// resume, transport and time information, texts. Every input starts from the same state. After
// every block the output must be finite, below the bound and inside its buffers; every text must
// be short, valid UTF-8 and free of control characters; every value cell within 0..1.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz/FuzzHost.h"
#include "params/ParameterLayout.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

using fz::testing::Layout;

constexpr std::array<int32_t, 13> kBlockSizes = {0, 1, 2, 31, 32, 33, 64, 100, 512, 4096, 8192, 10000, -1};
// Rates up to 192 kHz: higher ones cost each input far more time to prepare.
constexpr std::array<float, 10> kRates = {22050.0f,
                                          44100.0f,
                                          48000.0f,
                                          96000.0f,
                                          192000.0f,
                                          1234.5678f,
                                          0.0f,
                                          -48000.0f,
                                          std::numeric_limits<float>::quiet_NaN(),
                                          std::numeric_limits<float>::infinity()};
constexpr std::array<intptr_t, 6> kAnnouncedBlockSizes = {0, -1, 64, 512, 10000, 1 << 20};
constexpr int kMostBlocks = 48;

std::vector<char> cString(std::vector<uint8_t> bytes) {
  bytes.push_back(0);
  return std::vector<char>(bytes.begin(), bytes.end());
}

void sendEvents(fuzzhost::Host& h, fuzzhost::Reader& reader) {
  const int count = reader.byte() % 16;
  std::vector<vst::VstMidiEvent> events(static_cast<size_t>(count));
  std::vector<intptr_t> storage(2 + events.size(), 0);
  auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
  list->numEvents = count;
  auto** slots = reinterpret_cast<vst::VstEvent**>(storage.data() + 2);
  for (size_t e = 0; e < events.size(); ++e) {
    events[e].type = vst::kVstMidiType;
    events[e].byteSize = sizeof(vst::VstMidiEvent);
    events[e].midiData[0] = static_cast<char>(reader.byte());
    events[e].midiData[1] = static_cast<char>(reader.byte() & 0x7F);
    events[e].midiData[2] = static_cast<char>(reader.byte() & 0x7F);
    events[e].deltaFrames = static_cast<int32_t>(reader.u16()) - 16;
    slots[e] = reinterpret_cast<vst::VstEvent*>(&events[e]);
  }
  h.sendEvents(list);
}

void moveTransport(fuzzhost::Host& h, fuzzhost::Reader& reader) {
  const uint8_t what = reader.byte();
  switch (what % 4) {
    case 0: h.time.tempo = double(reader.u16()) / 100.0; break;
    case 1: h.time.ppqPos = double(static_cast<int16_t>(reader.u16())) / 4.0; break;
    case 2: h.time.flags = static_cast<int32_t>(reader.u16()); break;
    default: h.answerTime = !h.answerTime; break;
  }
}

// Chunks: the plug-in's own, a damaged copy of it, or bytes of the input.
void restoreChunk(fuzzhost::Host& h, fuzzhost::Reader& reader) {
  const uint8_t how = reader.byte();
  const bool preset = how & 1;
  std::vector<uint8_t> bytes = h.chunk(preset);
  if ((how >> 1) % 3 == 1) {
    const int flips = 1 + reader.byte() % 8;
    for (int f = 0; f < flips && !bytes.empty(); ++f) bytes[reader.u16() % bytes.size()] ^= reader.byte();
    if (how & 0x40) bytes.resize(reader.u16() % (bytes.size() + 1));
  } else if ((how >> 1) % 3 == 2) {
    bytes = reader.take(reader.u16() % 512);
  }
  const bool own = (how >> 1) % 3 == 0;
  if (!h.setChunk(bytes, preset) && own) fuzzhost::fail("the plug-in refused its own chunk");
  h.display(param::loaded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzhost::Host& h = fuzzhost::sharedHost();
  h.restart();
  fuzzhost::Reader reader(data, size);
  int blocks = 0;
  while (!reader.empty() && blocks < kMostBlocks) {
    switch (reader.byte() % 16) {
      case 0: {
        const int32_t index = reader.u16() % (fuzzhost::kParameterCount + 2) - 1;
        h.effect->setParameter(h.effect, index, (reader.byte() & 1) ? reader.f32() : float(reader.byte()) / 255.0f);
        break;
      }
      case 1: {
        const int32_t index = reader.u16() % fuzzhost::kParameterCount;
        std::vector<char> text = cString(reader.take(reader.byte() % 24));
        h.dispatch(vst::effString2Parameter, index, 0, text.data());
        break;
      }
      case 2:
      case 3:
      case 4: {
        const int32_t frames = kBlockSizes[reader.byte() % kBlockSizes.size()];
        const Layout layout = fz::testing::kAllLayouts[reader.byte() % fz::testing::kAllLayouts.size()];
        h.process(layout, frames);
        ++blocks;
        break;
      }
      case 5: restoreChunk(h, reader); break;
      case 6: h.dispatch(vst::effSetProgram, 0, static_cast<intptr_t>(reader.byte() % 16) - 2); break;
      case 7: sendEvents(h, reader); break;
      case 8: h.setSampleRate(kRates[reader.byte() % kRates.size()]); break;
      case 9:
        h.dispatch(vst::effSetBlockSize, 0, kAnnouncedBlockSizes[reader.byte() % kAnnouncedBlockSizes.size()]);
        break;
      case 10: h.setResumed(reader.byte() & 1); break;
      case 11: moveTransport(h, reader); break;
      case 12: h.effect->setParameter(h.effect, param::trigger, float(reader.byte() % 4) / 3.0f); break;
      case 13: h.display(reader.u16() % fuzzhost::kParameterCount); break;
      case 14: {
        char name[512] = {};
        h.dispatch(vst::effGetProgramName, 0, 0, name);
        fuzzhost::Host::requireCleanText(name, 24, "program name");
        break;
      }
      default: h.dispatch((reader.byte() & 1) ? vst::effStartProcess : vst::effStopProcess); break;
    }
  }
  h.requireValidCells();
  return 0;
}
