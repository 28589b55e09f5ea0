// The component and its audio processor: buses, activation, the state chunk and the audio blocks.

#include "vst3/Vst3Instance.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "plugin/MidiEvent.h"
#include "vst3/ClassId.h"
#include "vst3/Guarded.h"
#include "vst3/StateStream.h"
#include "vst3/Utf16.h"

using namespace fz;

namespace drel::vst3 {
namespace {

constexpr int32_t kMidiChannels = 16;
constexpr uint8_t kNoteOffStatus = 0x80;
constexpr uint8_t kNoteOnStatus = 0x90;

bool isMainBus(int32_t type, int32_t direction, int32_t index) {
  if (index != 0) return false;
  if (type == vst3::kAudio) return direction == vst3::kInput || direction == vst3::kOutput;
  return type == vst3::kEvent && direction == vst3::kInput;
}

// A VST 3 velocity (0..1) as a MIDI one; a note-on keeps at least 1, so it stays a note-on.
uint8_t midiVelocity(float velocity, bool noteOn) {
  const float scaled = std::isfinite(velocity) ? std::round(std::clamp(velocity, 0.0f, 1.0f) * 127.0f) : 0.0f;
  const auto value = static_cast<uint8_t>(scaled);
  return noteOn ? std::max<uint8_t>(value, 1) : value;
}

std::optional<MidiEvent> midiFromEvent(const vst3::Event& event, int32_t frame) {
  uint8_t bytes[3] = {};
  if (event.type == vst3::kNoteOnEvent || event.type == vst3::kNoteOffEvent) {
    const bool on = event.type == vst3::kNoteOnEvent;
    const int16_t channel = on ? event.noteOn.channel : event.noteOff.channel;
    const int16_t pitch = on ? event.noteOn.pitch : event.noteOff.pitch;
    if (channel < 0 || channel >= kMidiChannels || pitch < 0 || pitch > 127) return std::nullopt;
    bytes[0] = static_cast<uint8_t>((on ? kNoteOnStatus : kNoteOffStatus) | channel);
    bytes[1] = static_cast<uint8_t>(pitch);
    bytes[2] = midiVelocity(on ? event.noteOn.velocity : event.noteOff.velocity, on);
    return midiEventFromBytes(frame, bytes, 3);
  }
  return std::nullopt;
}

// The host's transport record: each field its flag marks as valid, the others at their defaults.
TimeInfo timeFromContext(const vst3::ProcessContext& context) {
  TimeInfo time;
  time.known = true;
  time.playing = (context.state & vst3::kPlaying) != 0;
  time.recording = (context.state & vst3::kRecording) != 0;
  time.looping = (context.state & vst3::kCycleActive) != 0;
  time.tempoKnown = (context.state & vst3::kTempoValid) != 0;
  time.beatPositionKnown = (context.state & vst3::kProjectTimeMusicValid) != 0;
  if (time.tempoKnown) time.tempo = context.tempo;
  if (time.beatPositionKnown) time.beatPosition = context.projectTimeMusic;
  if (context.state & vst3::kBarPositionValid) time.barStart = context.barPositionMusic;
  if (context.state & vst3::kCycleValid) {
    time.loopStart = context.cycleStartMusic;
    time.loopEnd = context.cycleEndMusic;
  }
  time.framePosition = static_cast<double>(context.projectTimeSamples);
  if (context.state & vst3::kTimeSigValid) {
    time.timeSignatureNumerator = context.timeSigNumerator;
    time.timeSignatureDenominator = context.timeSigDenominator;
  }
  return time;
}

float* channelOf(const vst3::AudioBusBuffers* buses, int32_t busCount, int32_t channel) {
  if (buses == nullptr || busCount < 1 || buses[0].channelBuffers32 == nullptr) return nullptr;
  if (channel >= buses[0].numChannels) return nullptr;
  return buses[0].channelBuffers32[channel];
}

}  // namespace

Vst3Instance::Vst3Instance(std::unique_ptr<Plugin> hosted) : plugin(std::move(hosted)) {
  reported.resize(static_cast<size_t>(plugin->parameters.count()));
  for (int32_t i = 0; i < plugin->parameters.count(); ++i)
    reported[static_cast<size_t>(i)] = plugin->parameters.normalized(i);
  bypass.setSampleRate(plugin->currentSampleRate());
}

Vst3Instance::~Vst3Instance() {
  if (handler != nullptr) handler->release();
}

vst3::tresult Vst3Instance::queryInterface(const char* iid, void** object) {
  if (object == nullptr) return vst3::kInvalidArgument;
  *object = nullptr;
  if (vst3::sameUid(iid, vst3::kFUnknownIid) || vst3::sameUid(iid, vst3::kIPluginBaseIid) ||
      vst3::sameUid(iid, vst3::kIComponentIid)) {
    *object = static_cast<vst3::IComponent*>(this);
  } else if (vst3::sameUid(iid, vst3::kIAudioProcessorIid)) {
    *object = static_cast<vst3::IAudioProcessor*>(this);
  } else if (vst3::sameUid(iid, vst3::kIEditControllerIid)) {
    *object = static_cast<vst3::IEditController*>(this);
  } else if (vst3::sameUid(iid, vst3::kIUnitInfoIid)) {
    *object = static_cast<vst3::IUnitInfo*>(this);
  } else {
    return vst3::kNoInterface;
  }
  addRef();
  return vst3::kResultOk;
}

uint32_t Vst3Instance::addRef() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Vst3Instance::release() {
  const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// The host initializes the component and, finding that it is its own controller, may initialize it
// again: both are the same, and nothing is left to do.
vst3::tresult Vst3Instance::initialize(vst3::FUnknown* /*context*/) { return vst3::kResultOk; }

vst3::tresult Vst3Instance::terminate() {
  if (handler != nullptr) {
    handler->release();
    handler = nullptr;
  }
  return vst3::kResultOk;
}

// The component is its own controller, so it names no controller class.
vst3::tresult Vst3Instance::getControllerClassId(char* /*classId*/) { return vst3::kResultFalse; }

vst3::tresult Vst3Instance::setIoMode(int32_t /*mode*/) { return vst3::kResultOk; }

int32_t Vst3Instance::getBusCount(int32_t type, int32_t direction) {
  if (type == vst3::kAudio) return direction == vst3::kInput || direction == vst3::kOutput ? 1 : 0;
  if (type == vst3::kEvent && direction == vst3::kInput) return plugin->identity().receivesMidi ? 1 : 0;
  return 0;
}

vst3::tresult Vst3Instance::getBusInfo(int32_t type, int32_t direction, int32_t index, vst3::BusInfo& bus) {
  return guarded([&]() -> vst3::tresult {
    if (!isMainBus(type, direction, index) || getBusCount(type, direction) < 1) return vst3::kInvalidArgument;
    bus = vst3::BusInfo{};
    bus.mediaType = type;
    bus.direction = direction;
    bus.busType = vst3::kMain;
    bus.flags = vst3::kDefaultActive;
    if (type == vst3::kAudio) {
      bus.channelCount = direction == vst3::kInput ? plugin->identity().numInputs : plugin->identity().numOutputs;
      copyUtf16(bus.name, 128, direction == vst3::kInput ? "Stereo In" : "Stereo Out");
    } else {
      bus.channelCount = kMidiChannels;
      copyUtf16(bus.name, 128, "MIDI In");
    }
    return vst3::kResultOk;
  });
}

vst3::tresult Vst3Instance::getRoutingInfo(vst3::RoutingInfo& /*inInfo*/, vst3::RoutingInfo& /*outInfo*/) {
  return vst3::kNotImplemented;
}

vst3::tresult Vst3Instance::activateBus(int32_t type, int32_t direction, int32_t index, vst3::TBool /*state*/) {
  return isMainBus(type, direction, index) && getBusCount(type, direction) > 0 ? vst3::kResultOk
                                                                               : vst3::kInvalidArgument;
}

vst3::tresult Vst3Instance::setActive(vst3::TBool state) {
  if (state != 0) {
    plugin->resume();
    bypass = Bypass{};
    bypass.setSampleRate(plugin->currentSampleRate());
  }
  return vst3::kResultOk;
}

vst3::tresult Vst3Instance::setComponentChunk(vst3::IBStream* state) {
  return guarded([&]() -> vst3::tresult {
    if (state == nullptr) return vst3::kInvalidArgument;
    std::vector<uint8_t> bytes;
    if (!readStream(*state, bytes)) return vst3::kResultFalse;
    return plugin->setChunk(bytes.data(), bytes.size()) ? vst3::kResultOk : vst3::kResultFalse;
  });
}

vst3::tresult Vst3Instance::getComponentChunk(vst3::IBStream* state) {
  return guarded([&]() -> vst3::tresult {
    if (state == nullptr) return vst3::kInvalidArgument;
    const ChunkView chunk = plugin->getChunk();
    return writeStream(*state, chunk.data, chunk.size) ? vst3::kResultOk : vst3::kResultFalse;
  });
}

vst3::tresult Vst3Instance::setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns,
                                               vst3::SpeakerArrangement* outputs, int32_t numOuts) {
  const bool stereo = numIns == 1 && numOuts == 1 && inputs != nullptr && outputs != nullptr &&
                      inputs[0] == vst3::kSpeakerStereo && outputs[0] == vst3::kSpeakerStereo;
  return stereo ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult Vst3Instance::getBusArrangement(int32_t direction, int32_t index, vst3::SpeakerArrangement& arrangement) {
  if (index != 0 || (direction != vst3::kInput && direction != vst3::kOutput)) return vst3::kInvalidArgument;
  arrangement = vst3::kSpeakerStereo;
  return vst3::kResultOk;
}

vst3::tresult Vst3Instance::canProcessSampleSize(int32_t symbolicSampleSize) {
  return symbolicSampleSize == vst3::kSample32 ? vst3::kResultTrue : vst3::kResultFalse;
}

uint32_t Vst3Instance::getLatencySamples() {
  return static_cast<uint32_t>(std::max(plugin->identity().initialDelay, 0));
}

vst3::tresult Vst3Instance::setupProcessing(vst3::ProcessSetup& setup) {
  if (setup.symbolicSampleSize != vst3::kSample32) return vst3::kResultFalse;
  plugin->setSampleRate(setup.sampleRate);
  if (setup.maxSamplesPerBlock > 0) plugin->setMaxBlockSize(setup.maxSamplesPerBlock);
  bypass.setSampleRate(plugin->currentSampleRate());
  return vst3::kResultOk;
}

vst3::tresult Vst3Instance::setProcessing(vst3::TBool /*state*/) { return vst3::kResultOk; }

uint32_t Vst3Instance::getTailSamples() { return static_cast<uint32_t>(std::max(plugin->identity().tailSize, 0)); }

vst3::tresult Vst3Instance::process(vst3::ProcessData& data) {
  // processAudio and all it calls never throw.
  if (data.numSamples < 0 || (data.numSamples > 0 && data.symbolicSampleSize != vst3::kSample32)) {
    return vst3::kInvalidArgument;
  }
  processAudio(data);
  return vst3::kResultOk;
}

void Vst3Instance::processAudio(vst3::ProcessData& data) noexcept {
  const int32_t frames = data.numSamples;
  const int32_t queueCount = followQueues(data.inputParameterChanges);
  if (frames == 0) {
    // A block without audio carries parameter changes alone.
    applyChangesUpTo(INT32_MAX - kChangeResolution, 0, queueCount);
    reportChangedValues(data.outputParameterChanges);
    return;
  }
  blockTime = data.processContext != nullptr ? timeFromContext(*data.processContext) : TimeInfo{};
  for (int32_t start = 0; start < frames;) {
    const int32_t end = applyChangesUpTo(start, frames, queueCount);
    processPiece(data, start, end - start);
    start = end;
  }
  if (data.outputs != nullptr && data.numOutputs > 0) data.outputs[0].silenceFlags = 0;
  reportChangedValues(data.outputParameterChanges);
}

int32_t Vst3Instance::followQueues(vst3::IParameterChanges* changes) noexcept {
  if (changes == nullptr) return 0;
  const int32_t count = std::min(changes->getParameterCount(), kMaxQueues);
  int32_t followed = 0;
  for (int32_t q = 0; q < count; ++q) {
    vst3::IParamValueQueue* queue = changes->getParameterData(q);
    if (queue == nullptr) continue;
    cursors[static_cast<size_t>(followed++)] = {queue, queue->getParameterId(), 0, queue->getPointCount()};
  }
  return followed;
}

int32_t Vst3Instance::applyChangesUpTo(int32_t frame, int32_t end, int32_t queueCount) noexcept {
  int32_t next = end;
  for (int32_t q = 0; q < queueCount; ++q) {
    QueueCursor& cursor = cursors[static_cast<size_t>(q)];
    while (cursor.next < cursor.count) {
      int32_t offset = 0;
      vst3::ParamValue value = 0.0;
      if (cursor.queue->getPoint(cursor.next, offset, value) != vst3::kResultOk) {
        ++cursor.next;
        continue;
      }
      const int32_t run = std::max(offset, 0) / kChangeResolution * kChangeResolution;
      if (run > frame) {
        next = std::min(next, run);
        break;
      }
      applyChange(cursor.id, value);
      ++cursor.next;
    }
  }
  return std::max(next, frame + 1);
}

void Vst3Instance::applyChange(vst3::ParamID id, vst3::ParamValue value) noexcept {
  if (!std::isfinite(value)) return;
  const auto normalized = static_cast<float>(std::clamp(value, 0.0, 1.0));
  if (id == kBypassParamId) {
    bypassValue.store(normalized, std::memory_order_relaxed);
  } else if (id < static_cast<vst3::ParamID>(plugin->parameters.count())) {
    try {
      plugin->storeNormalized(static_cast<int32_t>(id), normalized);
    } catch (...) {
    }
    // The host knows the value it set; only what the plug-in itself changes is reported.
    reported[id] = plugin->parameters.normalized(static_cast<int32_t>(id));
  }
  // A program change is a whole state, written under the plug-in's state lock, which the audio
  // thread never takes: it is applied where the host sets it on the controller.
}

void Vst3Instance::processPiece(const vst3::ProcessData& data, int32_t start, int32_t frames) noexcept {
  bypass.setEnabled(bypassValue.load(std::memory_order_relaxed) < 0.5f);
  if (bypass.processedOnly()) {
    runFrames(data, start, frames);
    return;
  }
  for (int32_t offset = start; offset < start + frames; offset += kDryFrames) {
    const int32_t count = std::min(kDryFrames, start + frames - offset);
    for (int32_t channel = 0; channel < 2; ++channel) {
      const float* in = channelOf(data.inputs, data.numInputs, channel);
      float* copy = dry[static_cast<size_t>(channel)].data();
      if (in == nullptr) {
        std::fill_n(copy, count, 0.0f);
      } else {
        std::copy_n(in + offset, count, copy);
      }
    }
    runFrames(data, offset, count);
    float* outputs[2] = {channelOf(data.outputs, data.numOutputs, 0), channelOf(data.outputs, data.numOutputs, 1)};
    for (float*& out : outputs) {
      if (out != nullptr) out += offset;
    }
    const float* const dryPieces[2] = {dry[0].data(), dry[1].data()};
    bypass.mix(outputs, dryPieces, count);
  }
}

void Vst3Instance::runFrames(const vst3::ProcessData& data, int32_t start, int32_t frames) noexcept {
  float* inputs[2] = {};
  float* outputs[2] = {};
  int32_t inputCount = 0;
  int32_t outputCount = 0;
  for (int32_t channel = 0; channel < 2; ++channel) {
    if (float* in = channelOf(data.inputs, data.numInputs, channel)) inputs[inputCount++] = in + start;
    if (float* out = channelOf(data.outputs, data.numOutputs, channel)) outputs[outputCount++] = out + start;
  }
  if (outputCount == 0) return;
  queueEvents(data, start, frames);
  drel::ProcessContext context;
  context.inputs = inputCount > 0 ? inputs : nullptr;
  context.outputs = outputs;
  context.numInputs = inputCount;
  context.numOutputs = outputCount;
  context.numSamples = frames;
  pieceOffset = start;
  plugin->runBlock(context, this);
}

// The notes of the block that fall into the frames [start, start + frames), at their place there;
// the first piece also takes those before the block, the last those after it.
void Vst3Instance::queueEvents(const vst3::ProcessData& data, int32_t start, int32_t frames) noexcept {
  if (data.inputEvents == nullptr) return;
  const int32_t count = data.inputEvents->getEventCount();
  const bool first = start == 0;
  const bool last = start + frames >= data.numSamples;
  for (int32_t e = 0; e < count; ++e) {
    vst3::Event event{};
    if (data.inputEvents->getEvent(e, event) != vst3::kResultOk || event.busIndex != 0) continue;
    const int32_t offset = event.sampleOffset;
    const bool inside = offset >= start && offset < start + frames;
    if (!inside && !(first && offset < 0) && !(last && offset >= data.numSamples)) continue;
    const int32_t frame = std::clamp(offset - start, 0, frames - 1);
    const std::optional<MidiEvent> midi = midiFromEvent(event, frame);
    if (midi && !plugin->queueMidi(*midi)) return;
  }
}

// Every value the plug-in changed itself, as output changes of the block: the status values, the
// triggers it switched back, and whole states (a program, a restored state, a library program, a
// randomizer), so the host's view follows without calling it back from inside its own call.
void Vst3Instance::reportChangedValues(vst3::IParameterChanges* changes) noexcept {
  if (changes == nullptr) return;
  for (size_t i = 0; i < reported.size(); ++i) {
    const float value = plugin->parameters.normalized(static_cast<int32_t>(i));
    if (value == reported[i]) continue;
    int32_t queueIndex = 0;
    vst3::IParamValueQueue* queue = changes->addParameterData(static_cast<vst3::ParamID>(i), queueIndex);
    int32_t pointIndex = 0;
    if (queue == nullptr || queue->addPoint(0, value, pointIndex) != vst3::kResultOk) continue;
    reported[i] = value;
  }
}

// The block's transport, moved on to the piece being processed.
void Vst3Instance::readTime(TimeInfo& time) noexcept {
  time = blockTime;
  if (pieceOffset == 0 || !time.known) return;
  time.framePosition += pieceOffset;
  const double rate = plugin->currentSampleRate();
  if (time.playing && time.beatPositionKnown && rate > 0.0) {
    time.beatPosition += pieceOffset / rate * time.tempo / 60.0;
  }
}

bool Vst3Instance::sendMidi(const MidiQueue& /*queue*/) noexcept { return false; }

}  // namespace drel::vst3
