#include "tests/lv2/FrizzetLv2.h"

#include <gtest/gtest.h>

#include "lv2/PortLayout.h"
#include "lv2/Uris.h"
#include "params/DeviceParameters.h"
#include "plugin/Frizzet.h"

namespace lv2host {

PortLayout frizzetPorts() {
  PortLayout layout;
  layout.count = lv2port::count;
  layout.audioIn[0] = lv2port::inLeft;
  layout.audioIn[1] = lv2port::inRight;
  layout.audioOut[0] = lv2port::outLeft;
  layout.audioOut[1] = lv2port::outRight;
  layout.control = lv2port::control;
  layout.midi = lv2port::midiIn;
  layout.notify = lv2port::notify;
  layout.defaults.assign(lv2port::count, 0.0f);
  ParameterTable table;
  buildParameterTable(table);
  for (int32_t i = 0; i < table.count(); ++i) layout.defaults[static_cast<size_t>(i)] = table.descriptor(i).defaultValue;
  layout.defaults[lv2port::enabled] = 1.0f;
  return layout;
}

const LV2_Descriptor* frizzetDescriptor() {
  static PluginLibrary library(FRIZZET_LV2_LIBRARY);
  EXPECT_EQ(library.error, "");
  return library.descriptor();
}

std::unique_ptr<Instance> makeFrizzet(Host& host, double sampleRate) {
  const LV2_Descriptor* descriptor = frizzetDescriptor();
  if (descriptor == nullptr) return nullptr;
  LV2_Handle handle = descriptor->instantiate(descriptor, sampleRate, FRIZZET_LV2_BUNDLE, host.features());
  if (handle == nullptr) return nullptr;
  auto instance = std::make_unique<Instance>(host, descriptor, handle, frizzetPorts());
  instance->activate();
  return instance;
}

StateValues stateValues(const SavedState& state, UridMap& urids) {
  StateValues values;
  const auto chunk = state.find(urids.map(lv2uri::chunk));
  if (chunk == state.end()) return values;
  Frizzet reader{LibraryThread::Host};
  values.valid = reader.setChunk(chunk->second.bytes.data(), chunk->second.bytes.size());
  for (int32_t i = 0; i < reader.parameters.count(); ++i) values.plain.push_back(reader.parameters.plain(i));
  values.name = reader.copyCurrentName();
  return values;
}

}  // namespace lv2host
