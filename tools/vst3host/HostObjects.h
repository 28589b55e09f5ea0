#pragma once
// What a VST 3 host hands a plug-in: a stream of bytes, the parameter changes and events of a
// block, and the handler that hears of edits and restarts. Each lives as long as the host that
// owns it; their reference counts are not what keeps them.

#include <cstdint>
#include <deque>
#include <vector>

#include "vst3/Vst3.h"

namespace fz::vst3host {

class MemoryStream final : public drel::vst3::IBStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> contents) : bytes(std::move(contents)) {}

  drel::vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  drel::vst3::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
  drel::vst3::tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
  drel::vst3::tresult seek(int64_t position, int32_t mode, int64_t* result) override;
  drel::vst3::tresult tell(int64_t* position) override;

  std::vector<uint8_t> bytes;
  size_t position = 0;
  // Reads hand out at most this many bytes at a time, as streams of some hosts do.
  int32_t largestRead = INT32_MAX;
};

class ParamQueue final : public drel::vst3::IParamValueQueue {
 public:
  explicit ParamQueue(drel::vst3::ParamID parameter) : id(parameter) {}

  drel::vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  drel::vst3::ParamID getParameterId() override { return id; }
  int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
  drel::vst3::tresult getPoint(int32_t index, int32_t& sampleOffset, drel::vst3::ParamValue& value) override;
  drel::vst3::tresult addPoint(int32_t sampleOffset, drel::vst3::ParamValue value, int32_t& index) override;

  struct Point {
    int32_t offset;
    drel::vst3::ParamValue value;
  };
  drel::vst3::ParamID id;
  std::vector<Point> points;
};

class ParamChanges final : public drel::vst3::IParameterChanges {
 public:
  drel::vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
  drel::vst3::IParamValueQueue* getParameterData(int32_t index) override;
  drel::vst3::IParamValueQueue* addParameterData(const drel::vst3::ParamID& id, int32_t& index) override;

  // A point for the parameter, in its queue (made when it has none).
  void add(drel::vst3::ParamID id, int32_t offset, drel::vst3::ParamValue value);
  void clear() { queues.clear(); }

  std::deque<ParamQueue> queues;  // a deque, so the queues handed out stay where they are
};

class EventList final : public drel::vst3::IEventList {
 public:
  drel::vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
  drel::vst3::tresult getEvent(int32_t index, drel::vst3::Event& event) override;
  drel::vst3::tresult addEvent(drel::vst3::Event& event) override;

  std::vector<drel::vst3::Event> events;
};

class ComponentHandler final : public drel::vst3::IComponentHandler {
 public:
  drel::vst3::tresult queryInterface(const char* iid, void** object) override;
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  drel::vst3::tresult beginEdit(drel::vst3::ParamID) override { return drel::vst3::kResultOk; }
  drel::vst3::tresult performEdit(drel::vst3::ParamID, drel::vst3::ParamValue) override {
    return drel::vst3::kResultOk;
  }
  drel::vst3::tresult endEdit(drel::vst3::ParamID) override { return drel::vst3::kResultOk; }
  drel::vst3::tresult restartComponent(int32_t flags) override;

  int restarts = 0;
  int32_t lastRestartFlags = 0;
};

}  // namespace fz::vst3host
