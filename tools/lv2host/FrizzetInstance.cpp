#include "tools/lv2host/FrizzetInstance.h"

#include "lv2/PerformPorts.h"
#include "lv2/PortLayout.h"
#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"

namespace fz::lv2host {

PortLayout frizzetPorts() {
  PortLayout layout;
  layout.count = drel::lv2::port::count;
  layout.audioIn[0] = drel::lv2::port::inLeft;
  layout.audioIn[1] = drel::lv2::port::inRight;
  layout.audioOut[0] = drel::lv2::port::outLeft;
  layout.audioOut[1] = drel::lv2::port::outRight;
  layout.control = drel::lv2::port::control;
  layout.midi = drel::lv2::port::midiIn;
  layout.notify = drel::lv2::port::notify;
  layout.defaults.assign(drel::lv2::port::count, 0.0f);
  ParameterTable table;
  buildParameterTable(table);
  for (int32_t i = 0; i < table.count(); ++i)
    layout.defaults[static_cast<size_t>(i)] = table.descriptor(i).defaultValue;
  layout.defaults[drel::lv2::port::enabled] = 1.0f;
  layout.defaults[drel::lv2::port::beatsPerMinute] = 120.0f;
  return layout;
}

PortLayout performPorts() {
  const PortLayout full = frizzetPorts();
  PortLayout layout;
  layout.count = static_cast<uint32_t>(drel::lv2::perform::kPorts.size());
  layout.defaults.assign(layout.count, 0.0f);
  for (uint32_t k = 0; k < layout.count; ++k) {
    const drel::lv2::perform::PerformPort& port = drel::lv2::perform::kPorts[k];
    layout.defaults[k] = drel::lv2::perform::portValue(port.unit, full.defaults[port.fullPort]);
    for (int channel = 0; channel < 2; ++channel) {
      if (port.fullPort == full.audioIn[channel]) layout.audioIn[channel] = k;
      if (port.fullPort == full.audioOut[channel]) layout.audioOut[channel] = k;
    }
    if (port.fullPort == full.control) layout.control = k;
    if (port.fullPort == full.midi) layout.midi = k;
    if (port.fullPort == full.notify) layout.notify = k;
  }
  return layout;
}

std::unique_ptr<Instance> makeFrizzet(Host& host, const LV2_Descriptor* descriptor, const char* bundlePath,
                                      double sampleRate, const PortLayout& layout) {
  if (descriptor == nullptr) return nullptr;
  LV2_Handle handle = descriptor->instantiate(descriptor, sampleRate, bundlePath, host.features());
  if (handle == nullptr) return nullptr;
  auto instance = std::make_unique<Instance>(host, descriptor, handle, layout);
  instance->activate();
  return instance;
}

}  // namespace fz::lv2host
