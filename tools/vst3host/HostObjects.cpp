#include "tools/vst3host/HostObjects.h"

#include <algorithm>
#include <cstring>

namespace fz::vst3host {
namespace {

template <typename Interface>
drel::vst3::tresult answerQuery(Interface* self, const char* iid, const drel::vst3::Uid& own, void** object) {
  if (object == nullptr) return drel::vst3::kInvalidArgument;
  if (drel::vst3::sameUid(iid, drel::vst3::kFUnknownIid) || drel::vst3::sameUid(iid, own)) {
    *object = self;
    return drel::vst3::kResultOk;
  }
  *object = nullptr;
  return drel::vst3::kNoInterface;
}

}  // namespace

drel::vst3::tresult MemoryStream::queryInterface(const char* iid, void** object) {
  return answerQuery(this, iid, drel::vst3::kIBStreamIid, object);
}

drel::vst3::tresult MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead) {
  if (buffer == nullptr || numBytes < 0) return drel::vst3::kInvalidArgument;
  const size_t available = position < bytes.size() ? bytes.size() - position : 0;
  const size_t count = std::min({available, static_cast<size_t>(numBytes), static_cast<size_t>(largestRead)});
  if (count > 0) std::memcpy(buffer, bytes.data() + position, count);
  position += count;
  if (numBytesRead != nullptr) *numBytesRead = static_cast<int32_t>(count);
  return drel::vst3::kResultOk;
}

drel::vst3::tresult MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) {
  if (buffer == nullptr || numBytes < 0) return drel::vst3::kInvalidArgument;
  const auto* from = static_cast<const uint8_t*>(buffer);
  if (bytes.size() < position + static_cast<size_t>(numBytes)) bytes.resize(position + static_cast<size_t>(numBytes));
  std::copy_n(from, numBytes, bytes.begin() + static_cast<std::ptrdiff_t>(position));
  position += static_cast<size_t>(numBytes);
  if (numBytesWritten != nullptr) *numBytesWritten = numBytes;
  return drel::vst3::kResultOk;
}

drel::vst3::tresult MemoryStream::seek(int64_t offset, int32_t mode, int64_t* result) {
  int64_t base = 0;
  if (mode == drel::vst3::kIBSeekCur) base = static_cast<int64_t>(position);
  if (mode == drel::vst3::kIBSeekEnd) base = static_cast<int64_t>(bytes.size());
  const int64_t target = base + offset;
  if (target < 0) return drel::vst3::kInvalidArgument;
  position = static_cast<size_t>(target);
  if (result != nullptr) *result = target;
  return drel::vst3::kResultOk;
}

drel::vst3::tresult MemoryStream::tell(int64_t* where) {
  if (where == nullptr) return drel::vst3::kInvalidArgument;
  *where = static_cast<int64_t>(position);
  return drel::vst3::kResultOk;
}

drel::vst3::tresult ParamQueue::queryInterface(const char* iid, void** object) {
  return answerQuery(this, iid, drel::vst3::kIParamValueQueueIid, object);
}

drel::vst3::tresult ParamQueue::getPoint(int32_t index, int32_t& sampleOffset, drel::vst3::ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return drel::vst3::kInvalidArgument;
  sampleOffset = points[static_cast<size_t>(index)].offset;
  value = points[static_cast<size_t>(index)].value;
  return drel::vst3::kResultOk;
}

drel::vst3::tresult ParamQueue::addPoint(int32_t sampleOffset, drel::vst3::ParamValue value, int32_t& index) {
  points.push_back({sampleOffset, value});
  index = getPointCount() - 1;
  return drel::vst3::kResultOk;
}

drel::vst3::tresult ParamChanges::queryInterface(const char* iid, void** object) {
  return answerQuery(this, iid, drel::vst3::kIParameterChangesIid, object);
}

drel::vst3::IParamValueQueue* ParamChanges::getParameterData(int32_t index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return &queues[static_cast<size_t>(index)];
}

drel::vst3::IParamValueQueue* ParamChanges::addParameterData(const drel::vst3::ParamID& id, int32_t& index) {
  for (size_t q = 0; q < queues.size(); ++q) {
    if (queues[q].id == id) {
      index = static_cast<int32_t>(q);
      return &queues[q];
    }
  }
  queues.emplace_back(id);
  index = getParameterCount() - 1;
  return &queues.back();
}

void ParamChanges::add(drel::vst3::ParamID id, int32_t offset, drel::vst3::ParamValue value) {
  int32_t index = 0;
  int32_t point = 0;
  addParameterData(id, index)->addPoint(offset, value, point);
}

drel::vst3::tresult EventList::queryInterface(const char* iid, void** object) {
  return answerQuery(this, iid, drel::vst3::kIEventListIid, object);
}

drel::vst3::tresult EventList::getEvent(int32_t index, drel::vst3::Event& event) {
  if (index < 0 || index >= getEventCount()) return drel::vst3::kInvalidArgument;
  event = events[static_cast<size_t>(index)];
  return drel::vst3::kResultOk;
}

drel::vst3::tresult EventList::addEvent(drel::vst3::Event& event) {
  events.push_back(event);
  return drel::vst3::kResultOk;
}

drel::vst3::tresult ComponentHandler::queryInterface(const char* iid, void** object) {
  return answerQuery(this, iid, drel::vst3::kIComponentHandlerIid, object);
}

drel::vst3::tresult ComponentHandler::restartComponent(int32_t flags) {
  ++restarts;
  lastRestartFlags = flags;
  return drel::vst3::kResultOk;
}

}  // namespace fz::vst3host
