#include "tools/lv2host/Lv2Host.h"

#include <dlfcn.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace fz::lv2host {

UridMap::UridMap() {
  uris.emplace_back();  // URID 0 means none
  mapData.handle = this;
  mapData.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->map(uri); };
  unmapData.handle = this;
  unmapData.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    UridMap& map = *static_cast<UridMap*>(handle);
    std::lock_guard<std::mutex> lock(map.mutex);
    return urid < map.uris.size() ? map.uris[urid].c_str() : static_cast<const char*>(nullptr);
  };
}

LV2_URID UridMap::map(const char* uri) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = ids.find(uri);
  if (found != ids.end()) return found->second;
  const auto id = static_cast<LV2_URID>(uris.size());
  uris.emplace_back(uri);
  ids.emplace(uri, id);
  return id;
}

std::string UridMap::unmap(LV2_URID urid) {
  std::lock_guard<std::mutex> lock(mutex);
  return urid < uris.size() ? uris[urid] : std::string();
}

bool MessageQueue::push(uint32_t size, const void* data) {
  if (count == kCapacity || size > kLargestMessage) return false;
  const size_t slot = (first + count) % kCapacity;
  std::memcpy(messages[slot].data(), data, size);
  sizes[slot] = size;
  ++count;
  return true;
}

bool MessageQueue::pop(std::array<uint8_t, kLargestMessage>& message, uint32_t& size) {
  if (count == 0) return false;
  message = messages[first];
  size = sizes[first];
  first = (first + 1) % kCapacity;
  --count;
  return true;
}

Worker::Worker(WorkerMode mode) : workerMode(mode) {
  scheduleData.handle = this;
  scheduleData.schedule_work = &Worker::schedule;
  if (mode == WorkerMode::Thread) thread = std::thread(&Worker::runThread, this);
}

Worker::~Worker() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  if (thread.joinable()) thread.join();
}

void Worker::attach(const LV2_Worker_Interface* interface, LV2_Handle handle) {
  std::lock_guard<std::mutex> lock(mutex);
  worker = interface;
  instance = handle;
}

LV2_Worker_Status Worker::schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
  Worker& self = *static_cast<Worker*>(handle);
  self.requests.fetch_add(1);
  if (self.workerMode == WorkerMode::Immediate) {
    if (self.worker == nullptr) return LV2_WORKER_ERR_UNKNOWN;
    return self.worker->work(self.instance, &Worker::respond, &self, size, data);
  }
  bool queued = false;
  {
    std::lock_guard<std::mutex> lock(self.mutex);
    queued = self.pending.push(size, data);
  }
  self.wake.notify_all();
  return queued ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
}

LV2_Worker_Status Worker::respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
  Worker& self = *static_cast<Worker*>(handle);
  std::lock_guard<std::mutex> lock(self.mutex);
  return self.responses.push(size, data) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
}

void Worker::runThread() {
  std::array<uint8_t, MessageQueue::kLargestMessage> request{};
  uint32_t size = 0;
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return stopping || (!pending.empty() && worker != nullptr); });
    if (stopping) return;
    pending.pop(request, size);
    busy = true;
    lock.unlock();
    worker->work(instance, &Worker::respond, this, size, request.data());
    lock.lock();
    busy = false;
    wake.notify_all();
  }
}

void Worker::deliverResponses() {
  std::array<uint8_t, MessageQueue::kLargestMessage> response{};
  uint32_t size = 0;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!responses.pop(response, size)) return;
    }
    if (worker == nullptr || delivery == Delivery::Never) continue;
    worker->work_response(instance, size, response.data());
    if (delivery == Delivery::Twice) worker->work_response(instance, size, response.data());
  }
}

bool Worker::waitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  return wake.wait_for(lock, timeout, [this] { return pending.empty() && !busy; });
}

PortRequests::PortRequests(PortMoves moves) : portMoves(moves) {
  data.handle = this;
  data.requestChange = &PortRequests::requestChange;
}

PortChangeStatus PortRequests::requestChange(void* handle, uint32_t index, float value) {
  PortRequests& self = *static_cast<PortRequests*>(handle);
  if (self.total < kCapacity) self.requests[self.total] = {index, value, self.inRun, self.blocks};
  ++self.total;
  self.most = std::max(self.most, ++self.inThisBlock);
  return self.portMoves == PortMoves::Refused ? kPortChangeErrorUnknown : kPortChangeSuccess;
}

void PortRequests::beginRun() {
  ++blocks;
  inThisBlock = 0;
  inRun = true;
}

void PortRequests::endRun() { inRun = false; }

bool PortRequests::nextDue(size_t& next, Request& request) const {
  if (next >= std::min(total, kCapacity)) return false;
  const Request& candidate = requests[next];
  switch (portMoves) {
    case PortMoves::AfterBlock: break;
    case PortMoves::Later:
      if (candidate.block + kLaterBlocks > blocks) return false;
      break;
    case PortMoves::NotOffered:
    case PortMoves::Never:
    case PortMoves::Refused: return false;
  }
  request = candidate;
  ++next;
  return true;
}

HostLog::HostLog() {
  data.handle = this;
  data.printf = &HostLog::print;
  data.vprintf = &HostLog::printList;
}

std::vector<HostLog::Entry> HostLog::entries() const {
  std::lock_guard<std::mutex> lock(mutex);
  return written;
}

int HostLog::print(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = printList(handle, type, format, arguments);
  va_end(arguments);
  return length;
}

int HostLog::printList(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list arguments) {
  HostLog& self = *static_cast<HostLog*>(handle);
  char text[4096];
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  std::lock_guard<std::mutex> lock(self.mutex);
  self.written.push_back({type, text, std::this_thread::get_id()});
  return length;
}

Host::Host(bool offerMap, WorkerMode workerMode, PortMoves portMoves, bool offerLog)
    : worker(workerMode), portRequests(portMoves) {
  logFeature = {LV2_LOG__log, log.feature()};
  portRequestFeature = {FRIZZET_PORT_CHANGE_REQUEST_URI, portRequests.feature()};
  mapFeature = {LV2_URID__map, urids.mapFeature()};
  unmapFeature = {LV2_URID__unmap, urids.unmapFeature()};
  scheduleFeature = {LV2_WORKER__schedule, worker.scheduleFeature()};
  if (offerMap) {
    featureList.push_back(&mapFeature);
    featureList.push_back(&unmapFeature);
  }
  if (workerMode != WorkerMode::None) featureList.push_back(&scheduleFeature);
  if (portMoves != PortMoves::NotOffered) featureList.push_back(&portRequestFeature);
  if (offerLog) featureList.push_back(&logFeature);
  featureList.push_back(nullptr);
  plainRestoreList = {&mapFeature, nullptr};
  threadSafeRestoreList = {&mapFeature, &scheduleFeature, nullptr};
}

const LV2_Feature* const* Host::restoreFeatures(bool threadSafe) const {
  return threadSafe && worker.mode() != WorkerMode::None ? threadSafeRestoreList.data() : plainRestoreList.data();
}

PluginLibrary::PluginLibrary(const std::string& path) {
  library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "dlopen failed";
    return;
  }
  using Entry = const LV2_Descriptor* (*)(uint32_t);
  entry = reinterpret_cast<Entry>(dlsym(library, "lv2_descriptor"));
  if (entry == nullptr) {
    error = "no lv2_descriptor";
    return;
  }
  first = entry(0);
  if (first == nullptr) error = "no descriptor 0";
}

PluginLibrary::~PluginLibrary() {
  if (library != nullptr) dlclose(library);
}

Instance::EventUrids::EventUrids(UridMap& map)
    : sequence(map.map(LV2_ATOM__Sequence)),
      object(map.map(LV2_ATOM__Object)),
      midiEvent(map.map(LV2_MIDI__MidiEvent)),
      position(map.map(LV2_TIME__Position)),
      frame(map.map(LV2_TIME__frame)),
      speed(map.map(LV2_TIME__speed)),
      beat(map.map(LV2_TIME__beat)),
      bar(map.map(LV2_TIME__bar)),
      barBeat(map.map(LV2_TIME__barBeat)),
      beatUnit(map.map(LV2_TIME__beatUnit)),
      beatsPerBar(map.map(LV2_TIME__beatsPerBar)),
      beatsPerMinute(map.map(LV2_TIME__beatsPerMinute)),
      stateChanged(map.map(LV2_STATE__StateChanged)) {}

Instance::Instance(Host& owner, const LV2_Descriptor* pluginDescriptor, LV2_Handle handle, const PortLayout& ports,
                   std::function<void()> releaseHandle)
    : host(owner),
      descriptor(pluginDescriptor),
      pluginHandle(handle),
      layout(ports),
      eventUrids(owner.urids),
      release(std::move(releaseHandle)) {
  controls = layout.defaults;
  controls.resize(layout.count, 0.0f);
  inputs.assign(2, std::vector<float>(kMaxBlockFrames, 0.0f));
  outputs.assign(2, std::vector<float>(kMaxBlockFrames, 0.0f));
  controlBuffer.assign(8192, 0);
  midiBuffer.assign(8192, 0);
  notifyBuffer.assign(8192, 0);
  lv2_atom_forge_init(&forge, host.urids.mapFeature());
  for (uint32_t port = 0; port < layout.count; ++port) descriptor->connect_port(pluginHandle, port, &controls[port]);
  processInPlace(false);
  descriptor->connect_port(pluginHandle, layout.control, controlBuffer.data());
  descriptor->connect_port(pluginHandle, layout.midi, midiBuffer.data());
  descriptor->connect_port(pluginHandle, layout.notify, notifyBuffer.data());
  if (descriptor->extension_data != nullptr) {
    state = static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
    host.worker.attach(static_cast<const LV2_Worker_Interface*>(descriptor->extension_data(LV2_WORKER__interface)),
                       pluginHandle);
  }
}

Instance::~Instance() {
  if (active) deactivate();
  host.worker.waitUntilIdle();
  host.worker.deliverResponses();
  host.worker.attach(nullptr, nullptr);
  if (release) {
    release();
  } else {
    descriptor->cleanup(pluginHandle);
  }
}

void Instance::activate() {
  if (descriptor->activate != nullptr) descriptor->activate(pluginHandle);
  active = true;
}

void Instance::deactivate() {
  if (descriptor->deactivate != nullptr) descriptor->deactivate(pluginHandle);
  active = false;
}

void Instance::processInPlace(bool inPlace) {
  for (int channel = 0; channel < 2; ++channel) {
    descriptor->connect_port(pluginHandle, layout.audioIn[channel], inputs[static_cast<size_t>(channel)].data());
    float* out = inPlace ? inputs[static_cast<size_t>(channel)].data() : outputs[static_cast<size_t>(channel)].data();
    descriptor->connect_port(pluginHandle, layout.audioOut[channel], out);
  }
}

void Instance::disconnect(uint32_t port) { descriptor->connect_port(pluginHandle, port, nullptr); }

void Instance::sendMidi(int64_t frame, std::initializer_list<uint8_t> bytes) {
  if (eventCount == events.size()) return;
  QueuedEvent& event = events[eventCount++];
  event = QueuedEvent{};
  event.frame = frame;
  event.isMidi = true;
  event.midiSize = static_cast<uint32_t>(std::min(bytes.size(), event.midi.size()));
  std::copy_n(bytes.begin(), event.midiSize, event.midi.begin());
}

void Instance::sendPosition(int64_t frame, const Position& position) {
  if (eventCount == events.size()) return;
  QueuedEvent& event = events[eventCount++];
  event = QueuedEvent{};
  event.frame = frame;
  event.position = position;
}

void Instance::writeSequences() {
  const EventUrids& id = eventUrids;
  // In time order, events at the same frame in the order they were sent.
  for (size_t i = 1; timeOrder && i < eventCount; ++i) {
    for (size_t j = i; j > 0 && events[j - 1].frame > events[j].frame; --j) std::swap(events[j - 1], events[j]);
  }
  LV2_Atom_Forge midiForge = forge;
  lv2_atom_forge_set_buffer(&midiForge, reinterpret_cast<uint8_t*>(midiBuffer.data()), midiBuffer.size() * 8);
  LV2_Atom_Forge_Frame midiSequence;
  lv2_atom_forge_sequence_head(&midiForge, &midiSequence, 0);
  lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(controlBuffer.data()), controlBuffer.size() * 8);
  LV2_Atom_Forge_Frame sequence;
  lv2_atom_forge_sequence_head(&forge, &sequence, 0);
  for (size_t i = 0; i < eventCount; ++i) {
    const QueuedEvent& event = events[i];
    if (event.isMidi) {
      lv2_atom_forge_frame_time(&midiForge, event.frame);
      lv2_atom_forge_atom(&midiForge, event.midiSize, id.midiEvent);
      lv2_atom_forge_write(&midiForge, event.midi.data(), event.midiSize);
      continue;
    }
    lv2_atom_forge_frame_time(&forge, event.frame);
    const Position& p = event.position;
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&forge, &object, 0, id.position);
    const auto number = [&](LV2_URID key, double value) {
      lv2_atom_forge_key(&forge, key);
      if (p.asDoubles) {
        lv2_atom_forge_double(&forge, value);
      } else {
        lv2_atom_forge_float(&forge, static_cast<float>(value));
      }
    };
    if (p.frame) {
      lv2_atom_forge_key(&forge, id.frame);
      lv2_atom_forge_long(&forge, *p.frame);
    }
    if (p.speed) number(id.speed, *p.speed);
    if (p.withBeat) {
      lv2_atom_forge_key(&forge, id.beat);
      lv2_atom_forge_double(&forge, p.beat);
    }
    if (p.withBar) {
      const double beatsPerBar = p.beatsPerBar.value_or(4.0);
      const double bar = std::floor(p.beat / beatsPerBar);
      lv2_atom_forge_key(&forge, id.bar);
      lv2_atom_forge_long(&forge, static_cast<int64_t>(bar));
      number(id.barBeat, p.beat - bar * beatsPerBar);
    }
    if (p.beatUnit && p.asDoubles) number(id.beatUnit, *p.beatUnit);
    if (p.beatUnit && !p.asDoubles) {
      lv2_atom_forge_key(&forge, id.beatUnit);
      lv2_atom_forge_int(&forge, static_cast<int32_t>(*p.beatUnit));
    }
    if (p.beatsPerBar) number(id.beatsPerBar, *p.beatsPerBar);
    if (p.beatsPerMinute) number(id.beatsPerMinute, *p.beatsPerMinute);
    lv2_atom_forge_pop(&forge, &object);
  }
  lv2_atom_forge_pop(&forge, &sequence);
  lv2_atom_forge_pop(&midiForge, &midiSequence);
  eventCount = 0;
}

void Instance::readNotifications() {
  stateChanges = 0;
  const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notifyBuffer.data());
  if (sequence->atom.type != eventUrids.sequence) return;
  LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
    if (event->body.type == eventUrids.object && object->body.otype == eventUrids.stateChanged) ++stateChanges;
  }
}

void Instance::run(uint32_t frames) {
  writeSequences();
  auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(notifyBuffer.data());
  notify->atom.type = 0;
  notify->atom.size = static_cast<uint32_t>(notifyBuffer.size() * 8 - sizeof(LV2_Atom));
  host.portRequests.beginRun();
  descriptor->run(pluginHandle, frames);
  host.portRequests.endRun();
  host.worker.deliverResponses();
  readNotifications();
  movePortsAsRequested();
}

void Instance::movePortsAsRequested() {
  PortRequests::Request request{};
  while (host.portRequests.nextDue(nextPortRequest, request)) {
    if (request.port < controls.size()) controls[request.port] = request.value;
  }
}

namespace {

LV2_State_Status storeValue(LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                            uint32_t flags) {
  auto& state = *static_cast<SavedState*>(handle);
  const auto* bytes = static_cast<const uint8_t*>(value);
  state[key] = StoredValue{type, flags, std::vector<uint8_t>(bytes, bytes + size)};
  return LV2_STATE_SUCCESS;
}

const void* retrieveValue(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) {
  const auto& state = *static_cast<const SavedState*>(handle);
  const auto found = state.find(key);
  if (found == state.end()) return nullptr;
  *size = found->second.bytes.size();
  *type = found->second.type;
  *flags = found->second.flags;
  return found->second.bytes.data();
}

}  // namespace

SavedState Instance::save() {
  SavedState saved;
  if (state != nullptr) state->save(pluginHandle, storeValue, &saved, LV2_STATE_IS_POD, host.features());
  return saved;
}

void Instance::restore(const SavedState& saved, bool threadSafe) {
  if (state == nullptr) return;
  state->restore(pluginHandle, retrieveValue, const_cast<SavedState*>(&saved), 0, host.restoreFeatures(threadSafe));
}

}  // namespace fz::lv2host
