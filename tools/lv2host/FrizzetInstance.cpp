#include "tools/lv2host/FrizzetInstance.h"

#include "lv2/PerformPorts.h"
#include "lv2/PortLayout.h"
#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"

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
  for (int32_t i = 0; i < table.count(); ++i)
    layout.defaults[static_cast<size_t>(i)] = table.descriptor(i).defaultValue;
  layout.defaults[lv2port::enabled] = 1.0f;
  layout.defaults[lv2port::beatsPerMinute] = 120.0f;
  return layout;
}

PortLayout performPorts() {
  const PortLayout full = frizzetPorts();
  PortLayout layout;
  layout.count = static_cast<uint32_t>(perform::kPorts.size());
  layout.defaults.assign(layout.count, 0.0f);
  for (uint32_t k = 0; k < layout.count; ++k) {
    const perform::PerformPort& port = perform::kPorts[k];
    layout.defaults[k] = perform::portValue(port.unit, full.defaults[port.fullPort]);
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

}  // namespace lv2host
