#pragma once
// The built LV2 bundle in a host built on liblilv, as Ardour, jalv and mod-host load plug-ins: a
// lilv world holding it, instances lilv makes in the test host, and port values lilv sets and
// reads by symbol.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2/PerformPorts.h"
#include "lv2/PortLayout.h"
#include "lv2/Uris.h"
#include "params/ParameterTable.h"
#include "tests/lv2/FrizzetLv2.h"

namespace fz::lilvtest {

using lv2host::Host;
using lv2host::Instance;
using lv2host::parameterTable;

constexpr double kLilvRate = 48000.0;

// A plug-in instance that lilv made, in the test host.
struct LilvMade {
  LilvInstance* lilv = nullptr;
  std::unique_ptr<Instance> host;
};

// A lilv world that holds the built bundle (and a bundle of presets beside it, when given), and one
// of its plug-ins with its presets.
class Bundle {
 public:
  explicit Bundle(const char* pluginUri = drel::lv2::uri::plugin, const std::string& presetBundle = "")
      : world(lilv_world_new()), perform(std::string(pluginUri) == drel::lv2::uri::performPlugin) {
    for (const std::string& path : {std::string(FRIZZET_LV2_BUNDLE), presetBundle}) {
      if (path.empty()) continue;
      LilvNode* bundle = lilv_new_file_uri(world, nullptr, path.c_str());
      lilv_world_load_bundle(world, bundle);
      lilv_node_free(bundle);
    }
    LilvNode* uri = lilv_new_uri(world, pluginUri);
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    LilvNodes* related = plugin != nullptr ? lilv_plugin_get_related(plugin, node(LV2_PRESETS__Preset)) : nullptr;
    LILV_FOREACH(nodes, i, related) {
      const LilvNode* preset = lilv_nodes_get(related, i);
      lilv_world_load_resource(world, preset);
      presets.push_back(lilv_node_duplicate(preset));
    }
    lilv_nodes_free(related);
  }
  ~Bundle() {
    for (LilvNode* preset : presets) lilv_node_free(preset);
    for (auto& entry : nodes) lilv_node_free(entry.second);
    lilv_world_free(world);
  }
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const LilvNode* node(const std::string& uri) {
    LilvNode*& cached = nodes[uri];
    if (cached == nullptr) cached = lilv_new_uri(world, uri.c_str());
    return cached;
  }

  // Made by lilv with the host's features, activated.
  LilvMade instantiate(Host& host) {
    LilvMade made;
    made.lilv = lilv_plugin_instantiate(plugin, kLilvRate, host.features());
    if (made.lilv == nullptr) return made;
    LilvInstance* owned = made.lilv;
    made.host = std::make_unique<Instance>(host, lilv_instance_get_descriptor(owned), lilv_instance_get_handle(owned),
                                           perform ? lv2host::performPorts() : lv2host::frizzetPorts(),
                                           [owned] { lilv_instance_free(owned); });
    made.host->activate();
    return made;
  }

  std::string label(const LilvNode* subject) {
    LilvNode* value = lilv_world_get(world, subject, node(LILV_NS_RDFS "label"), nullptr);
    std::string text = value != nullptr ? lilv_node_as_string(value) : "";
    lilv_node_free(value);
    return text;
  }

  LilvWorld* world;
  const bool perform;  // Frizzet Perform, else the full edition
  const LilvPlugin* plugin = nullptr;
  std::vector<LilvNode*> presets;

 private:
  std::map<std::string, LilvNode*> nodes;
};

// The full edition's port for a symbol.
inline uint32_t fullPortIndex(const std::string& symbol) {
  static const std::map<std::string, uint32_t> indices = [] {
    std::map<std::string, uint32_t> bySymbol;
    for (int32_t i = 0; i < parameterTable().count(); ++i)
      bySymbol[parameterTable().descriptor(i).id] = static_cast<uint32_t>(i);
    for (const drel::lv2::port::FixedPort& port : drel::lv2::port::kFixedPorts) bySymbol[port.symbol] = port.index;
    return bySymbol;
  }();
  const auto found = indices.find(symbol);
  return found != indices.end() ? found->second : UINT32_MAX;
}

// Frizzet Perform's port for a symbol: a port in percent has "_pc" after the parameter's symbol.
inline uint32_t performPortIndex(std::string symbol) {
  const bool percent = symbol.size() > 3 && symbol.compare(symbol.size() - 3, 3, "_pc") == 0;
  if (percent) symbol.resize(symbol.size() - 3);
  const uint32_t full = fullPortIndex(symbol);
  for (uint32_t k = 0; k < drel::lv2::perform::kPorts.size(); ++k) {
    const bool inPercent = drel::lv2::perform::kPorts[k].unit != drel::lv2::perform::PortUnit::Plain;
    if (drel::lv2::perform::kPorts[k].fullPort == full && inPercent == percent) return k;
  }
  return UINT32_MAX;
}

struct PortAccess {
  Instance* instance;
  Host* host;
  bool perform = false;
};

// lilv sets and reads port values by symbol; the test host keeps them by index.
inline uint32_t portIndex(const PortAccess& access, const char* symbol) {
  return access.perform ? performPortIndex(symbol) : fullPortIndex(symbol);
}

inline void setPortValue(const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type) {
  auto& access = *static_cast<PortAccess*>(userData);
  const uint32_t index = portIndex(access, symbol);
  if (index == UINT32_MAX || size != sizeof(float) || type != access.host->urids.map(LV2_ATOM__Float)) return;
  access.instance->control(index) = *static_cast<const float*>(value);
}

inline const void* getPortValue(const char* symbol, void* userData, uint32_t* size, uint32_t* type) {
  auto& access = *static_cast<PortAccess*>(userData);
  const uint32_t index = portIndex(access, symbol);
  if (index == UINT32_MAX) return nullptr;
  *size = sizeof(float);
  *type = access.host->urids.map(LV2_ATOM__Float);
  return &access.instance->control(index);
}

// The instance's state as lilv saves it, written out as Turtle and read back, as sessions and
// preset files keep it.
inline LilvState* saveThroughTurtle(Bundle& bundle, Host& host, LilvMade& plugin) {
  PortAccess access{plugin.host.get(), &host, bundle.perform};
  LilvState* saved = lilv_state_new_from_instance(bundle.plugin, plugin.lilv, host.urids.mapFeature(), nullptr, nullptr,
                                                  nullptr, nullptr, getPortValue, &access, 0, nullptr);
  if (saved == nullptr) return nullptr;
  char* text = lilv_state_to_string(bundle.world, host.urids.mapFeature(), host.urids.unmapFeature(), saved,
                                    "urn:frizzet-test:state", nullptr);
  lilv_state_free(saved);
  LilvState* read = text != nullptr ? lilv_state_new_from_string(bundle.world, host.urids.mapFeature(), text) : nullptr;
  lilv_free(text);
  return read;
}

inline void restore(LilvState* state, Host& host, LilvMade& plugin, bool withPorts, bool threadSafe,
                    bool perform = false) {
  PortAccess access{plugin.host.get(), &host, perform};
  lilv_state_restore(state, plugin.lilv, withPorts ? setPortValue : nullptr, &access, 0,
                     host.restoreFeatures(threadSafe));
}

}  // namespace fz::lilvtest
