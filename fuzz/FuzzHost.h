#pragma once
// The host of the fuzz targets that go through the ABI: the plug-in's entry point is linked in
// and called directly, the effect record is driven through its function pointers, and the time
// record the plug-in asks for is the host's to shape. What every answer must be is checked here;
// a broken rule ends the run with abort(), so the fuzzer keeps the input.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/BufferLayouts.h"
#include "tests/support/OutputChecks.h"
#include "vst2/Vst2.h"

extern "C" drel::vst2::AEffect* VSTPluginMain(drel::vst2::HostCallback host);

namespace fz::fuzzhost {

constexpr int32_t kParameterCount = 911;
constexpr size_t kTextLimit = 31;

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

class Host {
 public:
  Host() {
    effect = VSTPluginMain(&Host::callback);
    if (effect == nullptr) fail("the entry returned no effect");
    effect->user = this;
    dispatch(drel::vst2::effOpen);
    setSampleRate(kRate);
    dispatch(drel::vst2::effSetBlockSize, 0, kBlockSize);
    setResumed(true);
    initialChunk = chunk(false);
  }
  ~Host() { dispatch(drel::vst2::effClose); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }

  void setSampleRate(float rate) {
    sampleRate = rate;
    dispatch(drel::vst2::effSetSampleRate, 0, 0, nullptr, rate);
  }

  void setResumed(bool on) {
    resumed = on;
    dispatch(drel::vst2::effMainsChanged, 0, on ? 1 : 0);
  }

  void sendEvents(drel::vst2::VstEvents* list) {
    dispatch(drel::vst2::effProcessEvents, 0, 0, list);
    eventsQueued = true;
  }

  // Back to the state the host started with, so that an input does the same whatever ran before:
  // the first rate, the first chunk (whose restore resets the plug-in before the next block),
  // no queued events, resumed. Each reset costs as much as clearing every buffer, so the state
  // is put back with as few as can be.
  void restart() {
    if (!std::isnan(sampleRate) && sampleRate == kRate) {
      if (!resumed) {
        setResumed(true);  // which empties the event queue
      } else if (eventsQueued) {
        process(fz::testing::Layout::OutOfPlace, 1);
      }
    } else {
      setSampleRate(kRate);
      setResumed(true);
    }
    eventsQueued = false;
    if (!setChunk(initialChunk, false)) fail("the plug-in refused its first chunk");
    position = 0;
    time = drel::vst2::VstTimeInfo{};
    time.sampleRate = kRate;
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    time.flags = drel::vst2::kVstTempoValid | drel::vst2::kVstTimeSigValid;
    answerTime = true;
  }

  std::vector<uint8_t> chunk(bool preset) {
    void* data = nullptr;
    const intptr_t size = dispatch(drel::vst2::effGetChunk, preset ? 1 : 0, 0, &data);
    if (size < 0 || (size > 0 && data == nullptr)) fail("effGetChunk answered a size without bytes");
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
  }

  bool setChunk(std::vector<uint8_t> bytes, bool preset) {
    return dispatch(drel::vst2::effSetChunk, preset ? 1 : 0, static_cast<intptr_t>(bytes.size()),
                    bytes.empty() ? nullptr : bytes.data()) != 0;
  }

  // One block in the layout, with a test signal; the output must be finite, below the bound and
  // inside its buffers, and inputs that are no output must stay as they were.
  void process(fz::testing::Layout layout, int32_t frames) {
    const size_t count = static_cast<size_t>(std::max(frames, 0));
    left.resize(count);
    right.resize(count);
    for (size_t i = 0; i < count; ++i) {
      left[i] = 0.5f * std::sin(0.01f * float(i + position));
      right[i] = 0.5f * std::cos(0.013f * float(i + position));
    }
    buffers.arrange(layout, frames, left.data(), right.data());
    effect->processReplacing(effect, buffers.inputs(), buffers.outputs(), frames);
    if (frames > 0) eventsQueued = false;
    position += count;
    if (answerTime && (time.flags & drel::vst2::kVstTransportPlaying) && sampleRate > 0.0f) {
      time.samplePos += double(count);
      time.ppqPos += double(count) / double(sampleRate) * time.tempo / 60.0;
    }
    for (const float* channel : {buffers.leftResult(), buffers.rightResult()}) {
      const int64_t bad = fz::testing::firstBadSample(channel, count);
      if (bad >= 0) {
        fail(std::string("output sample ") + std::to_string(bad) + " is " + std::to_string(channel[bad]) + " in " +
             fz::testing::layoutName(layout));
      }
    }
    if (!buffers.guardsIntact()) fail(std::string("a write outside the buffers in ") + fz::testing::layoutName(layout));
    if (!buffers.inputsUnchanged()) fail(std::string("an input changed in ") + fz::testing::layoutName(layout));
  }

  // A value text, which must be short, valid UTF-8 and free of control characters.
  std::string display(int32_t index) {
    char text[512] = {};
    dispatch(drel::vst2::effGetParamDisplay, index, 0, text);
    const std::string shown(text, strnlen(text, sizeof text - 1));
    requireCleanText(shown, kTextLimit, "value text of parameter " + std::to_string(index));
    return shown;
  }

  static void requireCleanText(const std::string& text, size_t limit, const std::string& what) {
    const std::string problem = fz::testing::textProblem(text, limit);
    if (!problem.empty()) fail(what + ": " + problem);
  }

  // Every value cell must hold a finite number within 0..1.
  void requireValidCells() {
    for (int32_t i = 0; i < kParameterCount; ++i) {
      const float value = effect->getParameter(effect, i);
      if (!(value >= 0.0f && value <= 1.0f)) fail("parameter " + std::to_string(i) + " holds " + std::to_string(value));
    }
  }

  // A low rate: every reset clears buffers sized from it.
  static constexpr float kRate = 22050.0f;
  static constexpr int32_t kBlockSize = 512;

  drel::vst2::AEffect* effect = nullptr;
  drel::vst2::VstTimeInfo time{};
  bool answerTime = true;
  float sampleRate = 0.0f;

 private:
  static intptr_t callback(drel::vst2::AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == drel::vst2::audioMasterVersion) return 2400;
    if (opcode != drel::vst2::audioMasterGetTime || effect == nullptr || effect->user == nullptr) return 0;
    Host& host = *static_cast<Host*>(effect->user);
    return host.answerTime ? reinterpret_cast<intptr_t>(&host.time) : 0;
  }

  std::vector<uint8_t> initialChunk;
  bool resumed = true;
  bool eventsQueued = false;
  fz::testing::BlockBuffers buffers;
  std::vector<float> left, right;
  size_t position = 0;
};

// One instance for the whole run: construction starts the library worker, which keeps running
// beside the fuzzer as it would beside a host.
inline Host& sharedHost() {
  static Host instance;
  return instance;
}

// Reads the fuzzer's bytes front to back; past the end everything reads 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : bytes(data), remaining(size) {}
  bool empty() const { return remaining == 0; }
  uint8_t byte() {
    if (remaining == 0) return 0;
    --remaining;
    return *bytes++;
  }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t u32() { return static_cast<uint32_t>(u16() | static_cast<uint32_t>(u16()) << 16); }
  float f32() {
    const uint32_t bits = u32();
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::vector<uint8_t> take(size_t count) {
    count = std::min(count, remaining);
    std::vector<uint8_t> out(bytes, bytes + count);
    bytes += count;
    remaining -= count;
    return out;
  }
  std::vector<uint8_t> rest() { return take(remaining); }

 private:
  const uint8_t* bytes;
  size_t remaining;
};

}  // namespace fz::fuzzhost
