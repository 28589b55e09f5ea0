#pragma once
// What a VST 3 host hands a plug-in: a stream of bytes, the parameter changes and events of a
// block, and the handler that hears of edits and restarts. Each lives as long as the host that
// owns it; their reference counts are not what keeps them.

#include <cstdint>
#include <deque>
#include <vector>

#include "vst3/Vst3.h"

namespace vst3host {

class MemoryStream final : public vst3::IBStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> contents) : bytes(std::move(contents)) {}

  vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  vst3::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
  vst3::tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
  vst3::tresult seek(int64_t position, int32_t mode, int64_t* result) override;
  vst3::tresult tell(int64_t* position) override;

  std::vector<uint8_t> bytes;
  size_t position = 0;
  // Reads hand out at most this many bytes at a time, as streams of some hosts do.
  int32_t largestRead = INT32_MAX;
};

class ParamQueue final : public vst3::IParamValueQueue {
 public:
  explicit ParamQueue(vst3::ParamID parameter) : id(parameter) {}

  vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  vst3::ParamID getParameterId() override { return id; }
  int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
  vst3::tresult getPoint(int32_t index, int32_t& sampleOffset, vst3::ParamValue& value) override;
  vst3::tresult addPoint(int32_t sampleOffset, vst3::ParamValue value, int32_t& index) override;

  struct Point {
    int32_t offset;
    vst3::ParamValue value;
  };
  vst3::ParamID id;
  std::vector<Point> points;
};

class ParamChanges final : public vst3::IParameterChanges {
 public:
  vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
  vst3::IParamValueQueue* getParameterData(int32_t index) override;
  vst3::IParamValueQueue* addParameterData(const vst3::ParamID& id, int32_t& index) override;

  // A point for the parameter, in its queue (made when it has none).
  void add(vst3::ParamID id, int32_t offset, vst3::ParamValue value);
  void clear() { queues.clear(); }

  std::deque<ParamQueue> queues;  // a deque, so the queues handed out stay where they are
};

class EventList final : public vst3::IEventList {
 public:
  vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
  vst3::tresult getEvent(int32_t index, vst3::Event& event) override;
  vst3::tresult addEvent(vst3::Event& event) override;

  std::vector<vst3::Event> events;
};

class ComponentHandler final : public vst3::IComponentHandler {
 public:
  vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  vst3::tresult beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
  vst3::tresult endEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult restartComponent(int32_t flags) override;

  int restarts = 0;
  int32_t lastRestartFlags = 0;
};

}  // namespace vst3host
