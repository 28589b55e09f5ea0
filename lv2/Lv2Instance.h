#pragma once
// One instance of the LV2 edition: the plug-in, whose background work runs on the host's worker
// (the library scan and the reading of bank files) and on the audio thread (selection, applying
// a program read meanwhile, the randomizers, the Step mirror), the host's ports, transport and
// bypass.
//
// Threads: the host's instantiation calls (construction, connectPort, activate, deactivate,
// destruction) never overlap the others; run and workResponse run on the audio thread; work on
// the host's worker; save and restore on another thread, possibly while run runs.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "lv2/HostPorts.h"
#include "lv2/HostTransport.h"
#include "lv2/PortChangeRequest.h"
#include "lv2/RestoredState.h"
#include "lv2/Urids.h"
#include "plugin/BackgroundWork.h"
#include "plugin/Bypass.h"
#include "plugin/Log.h"
#include "plugin/MidiEvent.h"
#include "plugin/Plugin.h"

namespace drel::lv2 {

// Frames processed at a time while the bypass fades or holds, for the dry copy.
constexpr int32_t kBypassPieceFrames = 256;
// Ports the host is asked to move in one block at most, after a load or a randomizer: hosts
// queue each request for their own threads in a queue of fixed size.
constexpr int32_t kPortUpdatesPerBlock = 32;

// The plug-ins of the bundle: the full edition, a port for every parameter, and Frizzet Perform,
// a few of them in real units (lv2/PerformPorts.h). Both play and store the same way.
enum class Edition { Full, Perform };

class Lv2Instance {
 public:
  // The features may offer urid:map, work:schedule, log:log and the port change request; without
  // the worker, library loading is off; without the map, there is no MIDI, time, state,
  // notification or log (the plug-in's messages then go to standard error).
  Lv2Instance(double sampleRate, const LV2_Feature* const* features, Edition edition = Edition::Full);
  Lv2Instance(const Lv2Instance&) = delete;
  Lv2Instance& operator=(const Lv2Instance&) = delete;

  void connectPort(uint32_t port, void* data);
  void activate();
  void deactivate();
  void run(uint32_t frames) noexcept;

  LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
  LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                           const LV2_Feature* const* features);

  LV2_Worker_Status work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle, uint32_t size,
                         const void* data);
  LV2_Worker_Status workResponse(uint32_t size, const void* data) noexcept;

 private:
  // The plug-in's messages, to the host's log where it offers one: the plug-in writes them while
  // it is made and from its background work, in work, never in run or another audio-thread call.
  static void writeToHostLog(void* instance, const char* line);
  drel::LogSink logSink();

  // A port by its index in the full edition, its values in `unit`.
  void connectFullPort(uint32_t port, void* data, perform::PortUnit unit, uint32_t hostPort);
  void startLibraryScan() noexcept;
  void requestLibraryLoad() noexcept;
  void processBlock(int32_t frames) noexcept;
  void processRange(int32_t begin, int32_t end) noexcept;
  void processPiece(int32_t offset, int32_t frames) noexcept;
  void collectMidi(int32_t frames) noexcept;
  void queueMidi(int64_t frame, const LV2_Atom& message) noexcept;
  bool isSequence(const LV2_Atom_Sequence* port) const {
    return hasMap && port != nullptr && port->atom.type == urids.atomSequence;
  }
  void writeNotifications() noexcept;
  // A load or a randomizer changed the plug-in's values: the host is told, and asked to move
  // its ports.
  void changedOwnValues() noexcept;
  void requestPortUpdates() noexcept;
  void swapIn(const RestoredState& state) noexcept;
  uint32_t nextRequest() noexcept;

  // Set before the plug-in is made, which may write to it.
  const LV2_Log_Log* const hostLog;
  const LV2_URID logNote;
  const std::unique_ptr<drel::Plugin> plugin;
  // The plug-in's background work, run by the host's worker; null when it has none.
  drel::BackgroundWork* const library;
  double sampleRate;
  const Edition edition;
  const Urids urids;
  const bool hasMap;
  const LV2_Worker_Schedule* schedule = nullptr;
  // The host's way to move the plug-in's input ports; null where it offers none.
  const PortChangeRequest* portChanges = nullptr;
  LV2_Atom_Forge forge{};

  HostPorts ports;
  std::array<float*, 2> audioIn{};
  std::array<float*, 2> audioOut{};
  const LV2_Atom_Sequence* controlPort = nullptr;
  const LV2_Atom_Sequence* midiPort = nullptr;
  LV2_Atom_Sequence* notifyPort = nullptr;
  const float* enabledPort = nullptr;
  const float* tempoPort = nullptr;

  HostTransport transport;
  Bypass bypass;
  std::array<std::array<float, kBypassPieceFrames>, 2> dry{};
  // The block's MIDI, at frames from the start of the block, handed to each piece in turn.
  drel::MidiQueue blockMidi;
  int32_t nextBlockMidi = 0;

  std::atomic<bool> active{false};
  bool scanRequested = false;
  std::atomic<uint32_t> requestCount{0};
  // One load at a time: the worker reads it, the answer to its request applies it; 0 when none
  // is under way.
  std::atomic<uint32_t> loadRequest{0};
  // Moved on by every restored state; a load asked for before it is dropped, so restores win.
  std::atomic<uint32_t> restoreGeneration{0};
  PendingRestore pendingRestore;
  RetiredStates retired;
  // The plug-in changed its own values (a load, a randomizer): the host is told once.
  bool stateChanged = false;
  // The next port to look at for a move to ask the host for; kNoPortUpdates when all were.
  static constexpr size_t kNoPortUpdates = SIZE_MAX;
  size_t portUpdateCursor = kNoPortUpdates;
};

}  // namespace drel::lv2
