#include "lv2/Lv2Instance.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "lv2/Features.h"
#include "lv2/PortLayout.h"
#include "lv2/WorkMessage.h"
#include "plugin/PluginFactory.h"

using namespace fz;

namespace drel::lv2 {
namespace {

const LV2_URID_Map* uridMap(const LV2_Feature* const* features) {
  return static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map));
}

// The host's log, where it offers one and the map its message types need.
const LV2_Log_Log* hostLogOf(const LV2_Feature* const* features) {
  const auto* log = static_cast<const LV2_Log_Log*>(findFeature(features, LV2_LOG__log));
  return log != nullptr && log->printf != nullptr && uridMap(features) != nullptr ? log : nullptr;
}

}  // namespace

Lv2Instance::Lv2Instance(double rate, const LV2_Feature* const* features, Edition plugInEdition)
    : hostLog(hostLogOf(features)),
      logNote(hostLog != nullptr ? uridMap(features)->map(uridMap(features)->handle, LV2_LOG__Note) : 0),
      plugin(drel::createPlugin(drel::WorkThread::Host, logSink())),
      library(plugin->backgroundWork()),
      sampleRate(rate),
      edition(plugInEdition),
      urids(static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map))),
      hasMap(findFeature(features, LV2_URID__map) != nullptr),
      schedule(static_cast<const LV2_Worker_Schedule*>(findFeature(features, LV2_WORKER__schedule))),
      portChanges(static_cast<const PortChangeRequest*>(findFeature(features, FRIZZET_PORT_CHANGE_REQUEST_URI))),
      ports(plugin->parameters) {
  plugin->setSampleRate(rate);
  sampleRate = plugin->currentSampleRate();
  bypass.setSampleRate(sampleRate);
  // The forge only reads the map while it is set up.
  if (hasMap) {
    lv2_atom_forge_init(
        &forge, const_cast<LV2_URID_Map*>(static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map))));
  }
}

drel::LogSink Lv2Instance::logSink() {
  return hostLog != nullptr ? drel::LogSink{this, writeToHostLog} : drel::LogSink{};
}

void Lv2Instance::writeToHostLog(void* instance, const char* line) {
  const Lv2Instance& self = *static_cast<const Lv2Instance*>(instance);
  self.hostLog->printf(self.hostLog->handle, self.logNote, "%s\n", line);
}

void Lv2Instance::connectPort(uint32_t port, void* data) {
  if (edition == Edition::Perform) {
    if (port < perform::kPorts.size())
      connectFullPort(perform::kPorts[port].fullPort, data, perform::kPorts[port].unit, port);
    return;
  }
  connectFullPort(port, data, perform::PortUnit::Plain, port);
}

void Lv2Instance::connectFullPort(uint32_t port, void* data, perform::PortUnit unit, uint32_t hostPort) {
  if (port < static_cast<uint32_t>(kParameterCount)) {
    ports.connect(port, static_cast<float*>(data), unit, hostPort);
    return;
  }
  switch (port) {
    case port::inLeft: audioIn[0] = static_cast<float*>(data); break;
    case port::inRight: audioIn[1] = static_cast<float*>(data); break;
    case port::outLeft: audioOut[0] = static_cast<float*>(data); break;
    case port::outRight: audioOut[1] = static_cast<float*>(data); break;
    case port::control: controlPort = static_cast<const LV2_Atom_Sequence*>(data); break;
    case port::midiIn: midiPort = static_cast<const LV2_Atom_Sequence*>(data); break;
    case port::notify: notifyPort = static_cast<LV2_Atom_Sequence*>(data); break;
    case port::enabled: enabledPort = static_cast<const float*>(data); break;
    case port::beatsPerMinute: tempoPort = static_cast<const float*>(data); break;
    default: break;
  }
}

void Lv2Instance::activate() {
  plugin->resume();
  bypass = Bypass{};
  bypass.setSampleRate(sampleRate);
  active.store(true, std::memory_order_release);
}

// A restore whose answer has not come is swapped in here, where no block runs: a host that drops
// the worker's answers at deactivate still restores what it asked for.
void Lv2Instance::deactivate() {
  active.store(false, std::memory_order_release);
  retired.freeAll();
  if (const std::unique_ptr<RestoredState> waiting = pendingRestore.takeWaiting()) swapIn(*waiting);
}

void Lv2Instance::run(uint32_t frameCount) noexcept {
  const auto frames = static_cast<int32_t>(std::min<uint32_t>(frameCount, INT32_MAX));
  startLibraryScan();
  ports.applyChanges(*plugin);
  requestLibraryLoad();
  if (library != nullptr && library->serve()) changedOwnValues();
  bypass.setEnabled(enabledPort == nullptr || *enabledPort > 0.5f);
  transport.setPortTempo(tempoPort != nullptr ? *tempoPort : std::numeric_limits<float>::quiet_NaN());
  processBlock(frames);
  if (library != nullptr) library->finishBlock();
  ports.writeStatus(plugin->parameters);
  requestPortUpdates();
  writeNotifications();
}

void Lv2Instance::changedOwnValues() noexcept {
  stateChanged = true;
  portUpdateCursor = 0;
}

// Asks the host to move the input ports to what a load or a randomizer made of the values, a few
// ports a block, so that the host's own record of the ports (a snapshot) keeps the sound. Inside
// run, as the host feature demands.
void Lv2Instance::requestPortUpdates() noexcept {
  if (portChanges == nullptr || portChanges->requestChange == nullptr || portUpdateCursor == kNoPortUpdates) return;
  HostPorts::PortUpdate update{};
  for (int32_t asked = 0; asked < kPortUpdatesPerBlock; ++asked) {
    if (!ports.nextUpdate(plugin->parameters, portUpdateCursor, update)) {
      portUpdateCursor = kNoPortUpdates;
      return;
    }
    if (portChanges->requestChange(portChanges->handle, update.hostPort, update.value) == kPortChangeSuccess) {
      ports.requested(update);
    }
  }
}

void Lv2Instance::startLibraryScan() noexcept {
  if (schedule == nullptr || library == nullptr || scanRequested) return;
  scanRequested = true;
  const WorkMessage message{WorkJob::Scan};
  schedule->schedule_work(schedule->handle, sizeof message, &message);
}

void Lv2Instance::requestLibraryLoad() noexcept {
  if (schedule == nullptr || library == nullptr || loadRequest.load(std::memory_order_acquire) != 0) return;
  WorkMessage message{WorkJob::Load};
  if (!library->takeJob(message.load)) return;
  message.request = nextRequest();
  message.generation = restoreGeneration.load(std::memory_order_relaxed);
  // Set first: a host that works at once (an offline export) responds before schedule_work returns.
  loadRequest.store(message.request, std::memory_order_release);
  if (schedule->schedule_work(schedule->handle, sizeof message, &message) != LV2_WORKER_SUCCESS) {
    loadRequest.store(0, std::memory_order_release);
  }
}

// Never 0, which stands for no request.
uint32_t Lv2Instance::nextRequest() noexcept {
  uint32_t request = 0;
  while (request == 0) request = requestCount.fetch_add(1, std::memory_order_relaxed) + 1;
  return request;
}

void Lv2Instance::processBlock(int32_t frames) noexcept {
  collectMidi(frames);
  int32_t done = 0;
  // A position inside the block ends the part before it, which plays with the transport as it was.
  if (isSequence(controlPort)) {
    LV2_ATOM_SEQUENCE_FOREACH(controlPort, event) {
      if (event->body.type != urids.atomObject && event->body.type != urids.atomBlank) continue;
      const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
      if (object->body.otype != urids.timePosition) continue;
      const auto at = static_cast<int32_t>(std::clamp<int64_t>(event->time.frames, 0, frames));
      if (at > done) {
        processRange(done, at);
        done = at;
      }
      transport.read(*object, urids, sampleRate);
    }
  }
  processRange(done, frames);
}

// The block's notes on the block's frames, in the order they came: a host may send them out of
// time order, and a note stamped before the one ahead of it is taken at that one's frame, after it.
void Lv2Instance::collectMidi(int32_t frames) noexcept {
  blockMidi.count = 0;
  nextBlockMidi = 0;
  if (!isSequence(midiPort) || frames < 1) return;
  int64_t latest = 0;
  LV2_ATOM_SEQUENCE_FOREACH(midiPort, event) {
    if (event->body.type != urids.midiEvent) continue;
    latest = std::clamp<int64_t>(std::max(event->time.frames, latest), 0, frames - 1);
    queueMidi(latest, event->body);
  }
}

void Lv2Instance::queueMidi(int64_t frame, const LV2_Atom& message) noexcept {
  if (blockMidi.count >= drel::kMidiQueueCapacity) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&message + 1);
  const std::optional<drel::MidiEvent> event =
      drel::midiEventFromBytes(static_cast<int32_t>(frame), bytes, message.size);
  if (event) blockMidi.events[static_cast<size_t>(blockMidi.count++)] = *event;
}

void Lv2Instance::processRange(int32_t begin, int32_t end) noexcept {
  if (end <= begin) return;
  if (bypass.processedOnly()) {
    processPiece(begin, end - begin);
    return;
  }
  for (int32_t offset = begin; offset < end; offset += kBypassPieceFrames) {
    const int32_t frames = std::min(kBypassPieceFrames, end - offset);
    for (size_t channel = 0; channel < 2; ++channel) {
      float* copy = dry[channel].data();
      if (audioIn[channel] != nullptr) {
        std::copy_n(audioIn[channel] + offset, frames, copy);
      } else {
        std::fill_n(copy, frames, 0.0f);
      }
    }
    processPiece(offset, frames);
    float* const outputs[2] = {audioOut[0] != nullptr ? audioOut[0] + offset : nullptr,
                               audioOut[1] != nullptr ? audioOut[1] + offset : nullptr};
    const float* const dryPieces[2] = {dry[0].data(), dry[1].data()};
    bypass.mix(outputs, dryPieces, frames);
  }
}

void Lv2Instance::processPiece(int32_t offset, int32_t frames) noexcept {
  const int32_t end = offset + frames;
  while (nextBlockMidi < blockMidi.count && blockMidi.events[static_cast<size_t>(nextBlockMidi)].deltaFrames < end) {
    drel::MidiEvent event = blockMidi.events[static_cast<size_t>(nextBlockMidi++)];
    event.deltaFrames = std::max(0, event.deltaFrames - offset);
    plugin->queueMidi(event);
  }
  float* inputs[2] = {audioIn[0] != nullptr ? audioIn[0] + offset : nullptr,
                      audioIn[1] != nullptr ? audioIn[1] + offset : nullptr};
  float* outputs[2] = {audioOut[0] != nullptr ? audioOut[0] + offset : nullptr,
                       audioOut[1] != nullptr ? audioOut[1] + offset : nullptr};
  drel::ProcessContext context;
  context.inputs = inputs;
  context.outputs = outputs;
  context.numInputs = 2;
  context.numOutputs = 2;
  context.numSamples = frames;
  transport.describe(context);
  plugin->runBlock(context);
  transport.advance(frames, sampleRate);
}

void Lv2Instance::writeNotifications() noexcept {
  const bool changed = stateChanged;
  stateChanged = false;
  if (!hasMap || notifyPort == nullptr) return;
  lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(notifyPort), notifyPort->atom.size);
  LV2_Atom_Forge_Frame sequence;
  if (lv2_atom_forge_sequence_head(&forge, &sequence, 0) == 0) return;
  if (changed && lv2_atom_forge_frame_time(&forge, 0) != 0) {
    LV2_Atom_Forge_Frame object;
    if (lv2_atom_forge_object(&forge, &object, 0, urids.stateChanged) != 0) lv2_atom_forge_pop(&forge, &object);
  }
  lv2_atom_forge_pop(&forge, &sequence);
}

}  // namespace drel::lv2
