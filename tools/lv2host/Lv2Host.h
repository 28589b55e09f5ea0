#pragma once
// A small LV2 host for tests and benchmarks: URID mapping, a worker that runs nowhere, at once (as in an
// offline export) or on a thread of its own, and an instance with a buffer for every port, an
// atom sequence of MIDI and time:Position events for each block, the notifications it sends, and
// its state saved into and restored from memory. The instance comes from the plug-in library
// itself (dlopen) or from anyone else who instantiates it with the host's features (liblilv).

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lv2/PortChangeRequest.h"

namespace fz::lv2host {

class UridMap {
 public:
  UridMap();
  LV2_URID map(const char* uri);
  std::string unmap(LV2_URID urid);
  LV2_URID_Map* mapFeature() { return &mapData; }
  LV2_URID_Unmap* unmapFeature() { return &unmapData; }

 private:
  std::mutex mutex;
  std::map<std::string, LV2_URID> ids;
  std::vector<std::string> uris;
  LV2_URID_Map mapData{};
  LV2_URID_Unmap unmapData{};
};

enum class WorkerMode { None, Immediate, Thread };

// How the host hands the worker's answers to the plug-in: once each, as it should, or as faulty
// hosts do, each twice or none at all.
enum class Delivery { Once, Twice, Never };

// Messages between the audio thread and the worker, in a queue of fixed size as real hosts keep
// them: putting one in or taking one out never allocates.
class MessageQueue {
 public:
  static constexpr size_t kCapacity = 64;
  static constexpr size_t kLargestMessage = 256;
  bool push(uint32_t size, const void* data);
  // Copies the oldest message into message; false when there is none.
  bool pop(std::array<uint8_t, kLargestMessage>& message, uint32_t& size);
  bool empty() const { return count == 0; }

 private:
  std::array<std::array<uint8_t, kLargestMessage>, kCapacity> messages{};
  std::array<uint32_t, kCapacity> sizes{};
  size_t first = 0;
  size_t count = 0;
};

// The host's side of the worker. Immediate runs work inside schedule_work; Thread runs it on a
// thread of its own. Either way the answers wait until deliverResponses, which the instance calls
// after each block, on the thread that runs the blocks.
class Worker {
 public:
  explicit Worker(WorkerMode mode);
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  WorkerMode mode() const { return workerMode; }
  void attach(const LV2_Worker_Interface* interface, LV2_Handle handle);
  LV2_Worker_Schedule* scheduleFeature() { return &scheduleData; }
  void setDelivery(Delivery how) { delivery = how; }
  void deliverResponses();
  // Waits until every request has been worked on; false on time-out.
  bool waitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  int requestCount() const { return requests.load(); }

 private:
  static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
  static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data);
  void runThread();

  WorkerMode workerMode;
  const LV2_Worker_Interface* worker = nullptr;
  LV2_Handle instance = nullptr;
  LV2_Worker_Schedule scheduleData{};
  std::mutex mutex;
  std::condition_variable wake;
  MessageQueue pending;
  MessageQueue responses;
  bool busy = false;
  bool stopping = false;
  Delivery delivery = Delivery::Once;
  std::atomic<int> requests{0};
  std::thread thread;
};

// How a host meets a plug-in's requests to move its input ports: it offers no way to ask, moves
// the port after the block, moves it a few blocks later, takes the request and never moves the
// port, or refuses the request.
enum class PortMoves { NotOffered, AfterBlock, Later, Never, Refused };

// The requests to move a port, in the order they came, with whether they came inside run; the
// instance moves its ports as the host's PortMoves say. Recording never allocates.
class PortRequests {
 public:
  static constexpr size_t kCapacity = 4096;
  static constexpr int kLaterBlocks = 3;
  struct Request {
    uint32_t port;
    float value;
    bool duringRun;
    int block;  // counted from 1 by the instance's runs
  };

  explicit PortRequests(PortMoves moves);
  PortMoves moves() const { return portMoves; }
  PortChangeRequest* feature() { return &data; }
  size_t count() const { return total; }
  const Request& at(size_t k) const { return requests.at(k); }
  // The most requests made in one block.
  int mostInOneBlock() const { return most; }

  // Around each run of the instance.
  void beginRun();
  void endRun();
  int block() const { return blocks; }
  // The requests from `next` on whose ports are due to move after this block; `next` moves past them.
  bool nextDue(size_t& next, Request& request) const;

 private:
  static PortChangeStatus requestChange(void* handle, uint32_t index, float value);

  PortMoves portMoves;
  PortChangeRequest data{};
  std::array<Request, kCapacity> requests{};
  size_t total = 0;
  bool inRun = false;
  int blocks = 0;
  int inThisBlock = 0;
  int most = 0;
};

// The host's log: every message the plug-in writes to it, with its type and the thread it came on.
class HostLog {
 public:
  struct Entry {
    LV2_URID type;
    std::string text;
    std::thread::id thread;
  };
  HostLog();
  LV2_Log_Log* feature() { return &data; }
  std::vector<Entry> entries() const;

 private:
  static int print(LV2_Log_Handle handle, LV2_URID type, const char* format, ...);
  static int printList(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list arguments);

  LV2_Log_Log data{};
  mutable std::mutex mutex;
  std::vector<Entry> written;
};

// The features a host offers: urid:map (and unmap), work:schedule, the requests to move input
// ports and log:log, each optional.
class Host {
 public:
  Host(bool offerMap, WorkerMode workerMode, PortMoves portMoves = PortMoves::NotOffered, bool offerLog = false);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  const LV2_Feature* const* features() const { return featureList.data(); }
  // The features for a restore: work:schedule only with threadSafe.
  const LV2_Feature* const* restoreFeatures(bool threadSafe) const;
  UridMap urids;
  Worker worker;
  PortRequests portRequests;
  HostLog log;

 private:
  LV2_Feature logFeature{};
  LV2_Feature portRequestFeature{};
  LV2_Feature mapFeature{};
  LV2_Feature unmapFeature{};
  LV2_Feature scheduleFeature{};
  std::vector<const LV2_Feature*> featureList;
  std::vector<const LV2_Feature*> threadSafeRestoreList;
  std::vector<const LV2_Feature*> plainRestoreList;
};

// A plug-in library opened with dlopen, and its descriptors.
class PluginLibrary {
 public:
  explicit PluginLibrary(const std::string& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  const LV2_Descriptor* descriptor() const { return first; }
  // The descriptor at `index`; null where the library has none.
  const LV2_Descriptor* descriptor(uint32_t index) const { return entry != nullptr ? entry(index) : nullptr; }
  std::string error;

 private:
  void* library = nullptr;
  const LV2_Descriptor* (*entry)(uint32_t) = nullptr;
  const LV2_Descriptor* first = nullptr;
};

struct StoredValue {
  uint32_t type = 0;
  uint32_t flags = 0;
  std::vector<uint8_t> bytes;
};
using SavedState = std::map<LV2_URID, StoredValue>;

// A time:Position as hosts send it: the speed, tempo and bar as floats, the beat unit as an int,
// the beat as a double and the frame as a long; fields without a value are left out.
struct Position {
  std::optional<double> speed = 1.0;
  double beat = 0.0;
  std::optional<double> beatsPerMinute = 120.0;
  std::optional<double> beatsPerBar = 4.0;
  std::optional<double> beatUnit = 4.0;  // a whole number unless asDoubles
  std::optional<int64_t> frame;
  bool withBeat = true;
  bool withBar = false;    // bar and barBeat instead of beat
  bool asDoubles = false;  // every number but the frame as a double, as a careless host may send
};

struct PortLayout {
  uint32_t count = 0;
  uint32_t audioIn[2] = {0, 0};
  uint32_t audioOut[2] = {0, 0};
  uint32_t control = 0;  // time:Position
  uint32_t midi = 0;     // MIDI
  uint32_t notify = 0;
  std::vector<float> defaults;  // of the control ports, by index (others unused)
};

constexpr int32_t kMaxBlockFrames = 8192;

// Running a block allocates nothing on the host's side, so a test may count what the plug-in
// allocates in run.
class Instance {
 public:
  // Takes over the handle, which the descriptor's instantiate made with host.features(); release
  // frees it (by default the descriptor's cleanup).
  Instance(Host& host, const LV2_Descriptor* descriptor, LV2_Handle handle, const PortLayout& layout,
           std::function<void()> release = {});
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  LV2_Handle handle() const { return pluginHandle; }
  void activate();
  void deactivate();

  float& control(uint32_t port) { return controls.at(port); }
  float* input(int channel) { return inputs[static_cast<size_t>(channel)].data(); }
  float* output(int channel) { return outputs[static_cast<size_t>(channel)].data(); }
  // Outputs into the input buffers, as hosts that process in place do.
  void processInPlace(bool inPlace);
  // Connects a port to nothing, or back to its buffer.
  void disconnect(uint32_t port);

  // Events of the next block: notes to the MIDI input, positions to the control input, in time
  // order, or in the order they were sent, as some hosts send them.
  void sendMidi(int64_t frame, std::initializer_list<uint8_t> bytes);
  void sendInTimeOrder(bool sorted) { timeOrder = sorted; }
  void sendPosition(int64_t frame, const Position& position);

  // One block: the queued events, run, then the worker's answers.
  void run(uint32_t frames);
  // Number of state:StateChanged notifications the last block sent.
  int stateChangedCount() const { return stateChanges; }

  SavedState save();
  void restore(const SavedState& state, bool threadSafe);

 private:
  struct QueuedEvent {
    int64_t frame = 0;
    bool isMidi = false;
    std::array<uint8_t, 3> midi{};
    uint32_t midiSize = 0;
    Position position{};
  };
  struct EventUrids {
    explicit EventUrids(UridMap& map);
    LV2_URID sequence, object, midiEvent, position, frame, speed, beat, bar, barBeat, beatUnit, beatsPerBar,
        beatsPerMinute, stateChanged;
  };
  void writeSequences();
  void readNotifications();
  void movePortsAsRequested();

  Host& host;
  const LV2_Descriptor* descriptor;
  LV2_Handle pluginHandle;
  PortLayout layout;
  const LV2_State_Interface* state = nullptr;
  std::vector<float> controls;
  std::vector<std::vector<float>> inputs;
  std::vector<std::vector<float>> outputs;
  std::vector<uint64_t> controlBuffer;
  std::vector<uint64_t> midiBuffer;
  std::vector<uint64_t> notifyBuffer;
  std::array<QueuedEvent, 64> events{};
  size_t eventCount = 0;
  bool timeOrder = true;
  // The next of the host's port requests to carry out.
  size_t nextPortRequest = 0;
  EventUrids eventUrids;
  std::function<void()> release;
  LV2_Atom_Forge forge{};
  bool active = false;
  int stateChanges = 0;
};

}  // namespace fz::lv2host
