#pragma once
// A plug-in as one VST 3 component that is its own edit controller: the host reaches the same
// object as IComponent, IAudioProcessor, IEditController and IUnitInfo. One object, because the
// plug-in's parameter values are one set of cells that the audio thread, the host's control
// thread and the plug-in's worker share: a separate controller would need a second plug-in and
// messages between the two for values the cells already share.
//
// Threads: process runs on the host's audio thread; every other call on its control thread
// (never two of those at once); the plug-in's own worker runs beside both.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/BlockHost.h"
#include "plugin/Bypass.h"
#include "plugin/Plugin.h"
#include "vst3/Vst3.h"

namespace drel::vst3 {

// Parameter IDs beyond the plug-in's own (which are their indices, as in the VST 2 edition).
constexpr vst3::ParamID kBypassParamId = 100000;
constexpr vst3::ParamID kProgramParamId = 100001;
// The factory programs' list, the only one, on the root unit.
constexpr vst3::ProgramListID kFactoryProgramList = 1;
// Parameter changes inside a block take effect at the start of the 32-frame run that holds their
// sample offset: the engine works in runs of 32 frames and reads its parameters once per block,
// so the block is split there.
constexpr int32_t kChangeResolution = 32;
// Frames processed at a time while the bypass fades or holds, for the dry copy.
constexpr int32_t kDryFrames = 256;
// Parameter queues of one block that are followed; a host sends one per parameter at most.
constexpr int32_t kMaxQueues = 1024;

// IComponent and IEditController both name a setState and a getState: the component's carry the
// state chunk, the controller's its own state, which it does not have (its values are the
// component's). These two sides tell them apart.
class ComponentSide : public vst3::IComponent {
 public:
  vst3::tresult setState(vst3::IBStream* state) final { return setComponentChunk(state); }
  vst3::tresult getState(vst3::IBStream* state) final { return getComponentChunk(state); }

 protected:
  ~ComponentSide() = default;
  virtual vst3::tresult setComponentChunk(vst3::IBStream* state) = 0;
  virtual vst3::tresult getComponentChunk(vst3::IBStream* state) = 0;
};

class ControllerSide : public vst3::IEditController {
 public:
  vst3::tresult setState(vst3::IBStream* state) final {
    return state == nullptr ? vst3::kInvalidArgument : vst3::kResultOk;
  }
  vst3::tresult getState(vst3::IBStream* state) final {
    return state == nullptr ? vst3::kInvalidArgument : vst3::kResultOk;
  }

 protected:
  ~ControllerSide() = default;
};

class Vst3Instance final : public ComponentSide,
                           public vst3::IAudioProcessor,
                           public ControllerSide,
                           public vst3::IUnitInfo,
                           private BlockHost {
 public:
  explicit Vst3Instance(std::unique_ptr<Plugin> hosted);
  Vst3Instance(const Vst3Instance&) = delete;
  Vst3Instance& operator=(const Vst3Instance&) = delete;

  // FUnknown
  vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override;
  uint32_t release() override;

  // IPluginBase (for the component and the controller alike)
  vst3::tresult initialize(vst3::FUnknown* context) override;
  vst3::tresult terminate() override;

  // IComponent
  vst3::tresult getControllerClassId(char* classId) override;
  vst3::tresult setIoMode(int32_t mode) override;
  int32_t getBusCount(int32_t type, int32_t direction) override;
  vst3::tresult getBusInfo(int32_t type, int32_t direction, int32_t index, vst3::BusInfo& bus) override;
  vst3::tresult getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo) override;
  vst3::tresult activateBus(int32_t type, int32_t direction, int32_t index, vst3::TBool state) override;
  vst3::tresult setActive(vst3::TBool state) override;
  vst3::tresult setComponentChunk(vst3::IBStream* state) override;
  vst3::tresult getComponentChunk(vst3::IBStream* state) override;

  // IAudioProcessor
  vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns, vst3::SpeakerArrangement* outputs,
                                   int32_t numOuts) override;
  vst3::tresult getBusArrangement(int32_t direction, int32_t index, vst3::SpeakerArrangement& arrangement) override;
  vst3::tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
  uint32_t getLatencySamples() override;
  vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
  vst3::tresult setProcessing(vst3::TBool state) override;
  vst3::tresult process(vst3::ProcessData& data) override;
  uint32_t getTailSamples() override;

  // IEditController (Vst3Controller.cpp)
  vst3::tresult setComponentState(vst3::IBStream* state) override;
  int32_t getParameterCount() override;
  vst3::tresult getParameterInfo(int32_t paramIndex, vst3::ParameterInfo& info) override;
  vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                      vst3::String128 string) override;
  vst3::tresult getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                      vst3::ParamValue& valueNormalized) override;
  vst3::ParamValue normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
  vst3::ParamValue plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
  vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
  vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
  vst3::tresult setComponentHandler(vst3::IComponentHandler* handler) override;
  void* createView(vst3::FIDString name) override;

  // IUnitInfo (Vst3Controller.cpp)
  int32_t getUnitCount() override;
  vst3::tresult getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) override;
  int32_t getProgramListCount() override;
  vst3::tresult getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) override;
  vst3::tresult getProgramName(vst3::ProgramListID listId, int32_t programIndex, vst3::String128 name) override;
  vst3::tresult getProgramInfo(vst3::ProgramListID listId, int32_t programIndex, const char* attributeId,
                               vst3::String128 attributeValue) override;
  vst3::tresult hasProgramPitchNames(vst3::ProgramListID listId, int32_t programIndex) override;
  vst3::tresult getProgramPitchName(vst3::ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                    vst3::String128 name) override;
  vst3::UnitID getSelectedUnit() override;
  vst3::tresult selectUnit(vst3::UnitID unitId) override;
  vst3::tresult getUnitByBus(int32_t type, int32_t direction, int32_t busIndex, int32_t channel,
                             vst3::UnitID& unitId) override;
  vst3::tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, vst3::IBStream* data) override;

 private:
  ~Vst3Instance();  // by release alone

  // One queue of the block's parameter changes and the next of its points to apply.
  struct QueueCursor {
    vst3::IParamValueQueue* queue;
    vst3::ParamID id;
    int32_t next;
    int32_t count;
  };

  void readTime(TimeInfo& time) noexcept override;
  bool sendMidi(const MidiQueue& queue) noexcept override;

  void processAudio(vst3::ProcessData& data) noexcept;
  int32_t followQueues(vst3::IParameterChanges* changes) noexcept;
  // Applies every followed point whose run starts at or before `frame`; returns the start of the
  // next run that holds a point (or `end`).
  int32_t applyChangesUpTo(int32_t frame, int32_t end, int32_t queueCount) noexcept;
  void applyChange(vst3::ParamID id, vst3::ParamValue value) noexcept;
  void processPiece(const vst3::ProcessData& data, int32_t start, int32_t frames) noexcept;
  void runFrames(const vst3::ProcessData& data, int32_t start, int32_t frames) noexcept;
  void queueEvents(const vst3::ProcessData& data, int32_t start, int32_t frames) noexcept;
  void reportChangedValues(vst3::IParameterChanges* changes) noexcept;
  int32_t programCount() const { return static_cast<int32_t>(plugin->programList().size()); }

  std::atomic<uint32_t> references{1};
  const std::unique_ptr<Plugin> plugin;
  vst3::IComponentHandler* handler = nullptr;

  std::atomic<float> bypassValue{0.0f};
  Bypass bypass;
  std::array<std::array<float, kDryFrames>, 2> dry{};

  // What the block being processed said about the transport, and where in it the piece starts.
  TimeInfo blockTime;
  int32_t pieceOffset = 0;
  std::array<QueueCursor, kMaxQueues> cursors{};
  // The value of every parameter as the host last heard of it, by index.
  std::vector<float> reported;
};

}  // namespace drel::vst3
