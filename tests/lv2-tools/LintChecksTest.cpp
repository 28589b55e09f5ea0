// The checks LV2 packagers run with lv2lint (not in Debian), over the built bundle in a lilv world
// that also holds the installed LV2 vocabularies: every check lv2lint fails or warns on, and the
// metadata MOD and knob-page hosts read (brand, label, short names, groups of four, display
// priorities, a "Default" preset). Only the author's e-mail address and homepage are missing, on
// purpose: there are none yet. What a fresh instance plays is checked through the sound.

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lv2/PortLayout.h"
#include "lv2/Uris.h"
#include "params/FactoryPrograms.h"
#include "params/ParameterLayout.h"
#include "tests/lv2/FrizzetLv2.h"
#include "tests/lv2/TwinRender.h"

using namespace fz;

namespace {

using lv2host::Host;
using lv2host::Instance;
using lv2host::WorkerMode;

constexpr const char* kMod = "http://moddevices.com/ns/mod#";
constexpr const char* kDoap = "http://usefulinc.com/ns/doap#";
constexpr const char* kRdfs = "http://www.w3.org/2000/01/rdf-schema#";
constexpr const char* kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr size_t kLongestShortName = 16;
constexpr size_t kLongestBrand = 11;
constexpr size_t kLongestLabel = 16;
constexpr int kControlsPerScreen = 4;
constexpr double kRate = 48000.0;

// The built bundle and the LV2 vocabularies installed with lv2-dev, loaded as a host loads them.
class LintWorld {
 public:
  LintWorld() : world(lilv_world_new()) {
    for (const auto& entry : std::filesystem::directory_iterator(FRIZZET_LV2_VOCABULARIES)) {
      if (std::filesystem::exists(entry.path() / "manifest.ttl") && isVocabulary(entry.path().filename().string())) {
        load(entry.path().string() + "/");
      }
    }
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, FRIZZET_LV2_BUNDLE);
    lilv_world_load_bundle(world, bundle);
    lilv_world_load_specifications(world);
    lilv_world_load_plugin_classes(world);
    const LilvPlugins* all = lilv_world_get_all_plugins(world);
    LILV_FOREACH(plugins, i, all) {
      const LilvPlugin* found = lilv_plugins_get(all, i);
      if (lilv_node_equals(lilv_plugin_get_bundle_uri(found), bundle)) bundlePlugins.push_back(found);
    }
    lilv_node_free(bundle);
    plugin = lilv_plugins_get_by_uri(all, node(drel::lv2::uri::plugin));
  }
  ~LintWorld() {
    for (auto& entry : nodes) lilv_node_free(entry.second);
    lilv_world_free(world);
  }
  LintWorld(const LintWorld&) = delete;
  LintWorld& operator=(const LintWorld&) = delete;

  const LilvNode* node(const std::string& uri) {
    LilvNode*& cached = nodes[uri];
    if (cached == nullptr) cached = lilv_new_uri(world, uri.c_str());
    return cached;
  }
  // The one value of a subject's property, or an empty text when it has none.
  std::string text(const LilvNode* subject, const std::string& property) {
    LilvNode* value = lilv_world_get(world, subject, node(property), nullptr);
    const std::string shown = value != nullptr && lilv_node_is_string(value) ? lilv_node_as_string(value) : "";
    lilv_node_free(value);
    return shown;
  }
  bool isA(const LilvNode* subject, const std::string& type) {
    return lilv_world_ask(world, subject, node(std::string(kRdf) + "type"), node(type));
  }
  std::string portSymbol(const LilvPort* port) { return lilv_node_as_string(lilv_port_get_symbol(plugin, port)); }
  const LilvNode* pluginUri() { return lilv_plugin_get_uri(plugin); }

  LilvWorld* world;
  // The plug-in the checks look at: the full edition unless a test picks another of the bundle.
  const LilvPlugin* plugin = nullptr;
  std::vector<const LilvPlugin*> bundlePlugins;

 private:
  static bool isVocabulary(const std::string& folder) {
    static const std::set<std::string> vocabularies = {
        "atom.lv2",       "buf-size.lv2", "core.lv2",        "log.lv2",        "midi.lv2",    "options.lv2",
        "parameters.lv2", "patch.lv2",    "port-groups.lv2", "port-props.lv2", "presets.lv2", "resize-port.lv2",
        "state.lv2",      "time.lv2",     "units.lv2",       "urid.lv2",       "worker.lv2"};
    return vocabularies.count(folder) > 0;
  }
  void load(const std::string& folder) {
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, folder.c_str());
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);
  }

  std::map<std::string, LilvNode*> nodes;
};

// Every URI of a collection, as text.
std::set<std::string> uris(const LilvNodes* collection) {
  std::set<std::string> found;
  LILV_FOREACH(nodes, i, collection) found.insert(lilv_node_as_uri(lilv_nodes_get(collection, i)));
  return found;
}

// Every subject with rdf:type TYPE in the world.
std::set<std::string> instancesOf(LintWorld& lint, const std::string& type) {
  LilvNodes* found = lilv_world_find_nodes(lint.world, nullptr, lint.node(std::string(kRdf) + "type"), lint.node(type));
  std::set<std::string> result = uris(found);
  lilv_nodes_free(found);
  return result;
}

// --- The plug-in ------------------------------------------------------------------------------------

// Each case gives what is wrong, or nothing.
struct PluginCase {
  const char* check;
  std::function<std::string(LintWorld&)> problem;
};

std::string versionProblem(LintWorld& lint, const char* property, bool zeroAllowed) {
  LilvNodes* values = lilv_plugin_get_value(lint.plugin, lint.node(std::string(LILV_NS_LV2) + property));
  const LilvNode* value = values != nullptr ? lilv_nodes_get_first(values) : nullptr;
  std::string problem;
  if (value == nullptr || !lilv_node_is_int(value)) {
    problem = std::string(property) + " is not an integer";
  } else if (lilv_node_as_int(value) % 2 != 0 || (!zeroAllowed && lilv_node_as_int(value) == 0)) {
    problem = std::string(property) + " marks a version that is not stable";
  }
  lilv_nodes_free(values);
  return problem;
}

const PluginCase kPluginCases[] = {
    {"lilv verifies the description",
     [](LintWorld& lint) { return lilv_plugin_verify(lint.plugin) ? "" : "lilv_plugin_verify failed"; }},
    {"doap:name is a string that is not empty",
     [](LintWorld& lint) {
       LilvNode* name = lilv_plugin_get_name(lint.plugin);
       const bool good = name != nullptr && lilv_node_is_string(name) && *lilv_node_as_string(name) != '\0';
       lilv_node_free(name);
       return good ? std::string() : "no doap:name";
     }},
    {"doap:license is the MIT licence's URI",
     [](LintWorld& lint) {
       LilvNode* license =
           lilv_world_get(lint.world, lint.pluginUri(), lint.node(std::string(kDoap) + "license"), nullptr);
       const std::string found = license != nullptr && lilv_node_is_uri(license) ? lilv_node_as_uri(license) : "";
       lilv_node_free(license);
       return found == "http://opensource.org/licenses/MIT" ? "" : "doap:license is \"" + found + "\"";
     }},
    {"the author's foaf:name is a string",
     [](LintWorld& lint) {
       LilvNode* author = lilv_plugin_get_author_name(lint.plugin);
       const bool good = author != nullptr && lilv_node_is_string(author);
       lilv_node_free(author);
       return good ? std::string() : "no author foaf:name";
     }},
    {"lv2:minorVersion and lv2:microVersion are even integers, the minor one above 0",
     [](LintWorld& lint) {
       return versionProblem(lint, "minorVersion", false) + versionProblem(lint, "microVersion", true);
     }},
    {"the lv2:project has a doap:name",
     [](LintWorld& lint) {
       LilvNode* project = lilv_plugin_get_project(lint.plugin);
       const std::string name = project != nullptr ? lint.text(project, std::string(kDoap) + "name") : "";
       lilv_node_free(project);
       return name.empty() ? "no project with a doap:name" : "";
     }},
    {"the class is a known class below lv2:Plugin",
     [](LintWorld& lint) {
       const LilvNode* found = lilv_plugin_class_get_uri(lilv_plugin_get_class(lint.plugin));
       const LilvNode* base = lilv_plugin_class_get_uri(lilv_world_get_plugin_class(lint.world));
       if (lilv_node_equals(found, base)) return std::string("the class is just lv2:Plugin");
       const bool known = lilv_plugin_classes_get_by_uri(lilv_world_get_plugin_classes(lint.world), found) != nullptr;
       return known ? std::string() : std::string("unknown class ") + lilv_node_as_uri(found);
     }},
    {"every feature it names is an lv2:Feature, and it requires none",
     [](LintWorld& lint) {
       const std::set<std::string> features = instancesOf(lint, LV2_CORE__Feature);
       LilvNodes* named = lilv_plugin_get_supported_features(lint.plugin);
       LilvNodes* required = lilv_plugin_get_required_features(lint.plugin);
       std::string problem = lilv_nodes_size(required) == 0 ? "" : "it requires features";
       for (const std::string& feature : uris(named)) {
         if (features.count(feature) == 0) problem += " unknown feature " + feature;
       }
       lilv_nodes_free(named);
       lilv_nodes_free(required);
       return problem;
     }},
    {"it is hard real-time capable, works in place and takes any block length",
     [](LintWorld& lint) {
       LilvNodes* named = lilv_plugin_get_supported_features(lint.plugin);
       const std::set<std::string> features = uris(named);
       lilv_nodes_free(named);
       std::string problem = features.count(LV2_CORE__hardRTCapable) > 0 ? "" : "not hardRTCapable;";
       for (const char* refused :
            {LV2_CORE__inPlaceBroken, LV2_BUF_SIZE__fixedBlockLength, LV2_BUF_SIZE__powerOf2BlockLength}) {
         if (features.count(refused) > 0) problem += std::string(" names ") + refused;
       }
       return problem;
     }},
    {"every extension data it names is an lv2:ExtensionData",
     [](LintWorld& lint) {
       const std::set<std::string> known = instancesOf(lint, LV2_CORE__ExtensionData);
       LilvNodes* named = lilv_plugin_get_extension_data(lint.plugin);
       std::string problem;
       for (const std::string& data : uris(named)) {
         if (known.count(data) == 0) problem += " unknown extension data " + data;
       }
       lilv_nodes_free(named);
       return problem;
     }},
    {"atom ports come with urid:map among its features",
     [](LintWorld& lint) {
       const bool atoms = lilv_plugin_get_num_ports_of_class(lint.plugin, lint.node(LV2_ATOM__AtomPort), nullptr) > 0;
       return !atoms || lilv_plugin_has_feature(lint.plugin, lint.node(LV2_URID__map)) ? ""
                                                                                       : "atom ports without urid:map";
     }},
    {"it has no patch parameters (which would need a patch:Message port)",
     [](LintWorld& lint) {
       for (const char* property : {LV2_PATCH__writable, LV2_PATCH__readable}) {
         LilvNodes* found = lilv_plugin_get_value(lint.plugin, lint.node(property));
         const bool any = found != nullptr && lilv_nodes_size(found) > 0;
         lilv_nodes_free(found);
         if (any) return std::string("names ") + property;
       }
       return std::string();
     }},
    {"rdfs:comment and doap:shortdesc describe it",
     [](LintWorld& lint) {
       const bool described = !lint.text(lint.pluginUri(), std::string(kRdfs) + "comment").empty() &&
                              !lint.text(lint.pluginUri(), std::string(kDoap) + "shortdesc").empty();
       return described ? "" : "no rdfs:comment or doap:shortdesc";
     }},
    {"mod:brand and mod:label fit MOD's displays",
     [](LintWorld& lint) {
       const std::string brand = lint.text(lint.pluginUri(), std::string(kMod) + "brand");
       const std::string label = lint.text(lint.pluginUri(), std::string(kMod) + "label");
       const bool fits =
           !brand.empty() && brand.size() <= kLongestBrand && !label.empty() && label.size() <= kLongestLabel;
       return fits ? "" : "mod:brand \"" + brand + "\", mod:label \"" + label + "\"";
     }},
};

// Every plug-in of the bundle.
TEST(LintPlugin, EveryPluginPassesThePluginChecks) {
  LintWorld lint;
  ASSERT_NE(lint.plugin, nullptr);
  ASSERT_NE(std::find(lint.bundlePlugins.begin(), lint.bundlePlugins.end(), lint.plugin), lint.bundlePlugins.end());
  for (const LilvPlugin* plugin : lint.bundlePlugins) {
    lint.plugin = plugin;
    const std::string uri = lilv_node_as_uri(lint.pluginUri());
    for (const PluginCase& c : kPluginCases) EXPECT_EQ(c.problem(lint), "") << uri << ": " << c.check;
  }
}

// What the description of lint.plugin declares, its instance returns, and the other way round.
void checkExtensionData(LintWorld& lint) {
  Host host(true, WorkerMode::Immediate);
  LilvInstance* instance = lilv_plugin_instantiate(lint.plugin, kRate, host.features());
  ASSERT_NE(instance, nullptr);
  struct Case {
    const char* uri;
    std::function<bool(const void*)> complete;
  };
  const Case cases[] = {
      {LV2_STATE__interface,
       [](const void* data) {
         const auto* state = static_cast<const LV2_State_Interface*>(data);
         return state->save != nullptr && state->restore != nullptr;
       }},
      {LV2_WORKER__interface,
       [](const void* data) {
         const auto* worker = static_cast<const LV2_Worker_Interface*>(data);
         return worker->work != nullptr && worker->work_response != nullptr;
       }},
      {LV2_OPTIONS__interface, [](const void*) { return true; }},
  };
  for (const Case& c : cases) {
    const bool declared = lilv_plugin_has_extension_data(lint.plugin, lint.node(c.uri));
    const void* returned = lilv_instance_get_extension_data(instance, c.uri);
    EXPECT_EQ(declared, returned != nullptr) << c.uri;
    if (returned != nullptr) {
      EXPECT_TRUE(c.complete(returned)) << c.uri;
    }
  }
  EXPECT_TRUE(lilv_plugin_has_feature(lint.plugin, lint.node(LV2_WORKER__schedule)));
  // A default state would need a state:state of the plug-in's own.
  EXPECT_FALSE(lilv_plugin_has_feature(lint.plugin, lint.node(LV2_STATE__loadDefaultState)));
  lilv_instance_free(instance);
}

TEST(LintPlugin, ItsInstanceReturnsTheExtensionDataItDeclares) {
  LintWorld lint;
  ASSERT_NE(lint.plugin, nullptr);
  for (const LilvPlugin* plugin : lint.bundlePlugins) {
    lint.plugin = plugin;
    SCOPED_TRACE(lilv_node_as_uri(lint.pluginUri()));
    checkExtensionData(lint);
  }
}

// --- The ports ----------------------------------------------------------------------------------------

// Whether a number literal has the type its port's values have: integers on integer, enumeration
// and toggled ports (hosts read toggles as numbers, so not booleans), decimals on the others.
bool literalFits(const LilvNode* value, bool whole) {
  if (value == nullptr) return false;
  return whole ? lilv_node_is_int(value) : lilv_node_is_float(value);
}

// The problems of lint.plugin's ports, each "SYMBOL: what".
std::vector<std::string> portProblems(LintWorld& lint) {
  LilvNodes* portClasses = lilv_world_find_nodes(lint.world, nullptr, lint.node(std::string(kRdfs) + "subClassOf"),
                                                 lint.node(LV2_CORE__Port));
  const std::set<std::string> classes = uris(portClasses);
  lilv_nodes_free(portClasses);
  const std::set<std::string> properties = instancesOf(lint, LV2_CORE__PortProperty);
  std::vector<std::string> problems;
  std::set<std::string> symbols;
  for (uint32_t index = 0; index < lilv_plugin_get_num_ports(lint.plugin); ++index) {
    const LilvPort* port = lilv_plugin_get_port_by_index(lint.plugin, index);
    const std::string symbol = lint.portSymbol(port);
    const auto problem = [&](const std::string& what) { problems.push_back(symbol + ": " + what); };
    if (!symbols.insert(symbol).second) problem("symbol not unique");
    for (const std::string& type : uris(lilv_port_get_classes(lint.plugin, port))) {
      if (classes.count(type) == 0) problem("unknown port class " + type);
    }
    LilvNodes* own = lilv_port_get_properties(lint.plugin, port);
    for (const std::string& property : uris(own)) {
      if (properties.count(property) == 0) problem("unknown port property " + property);
    }
    lilv_nodes_free(own);

    LilvNode* name = lilv_port_get_name(lint.plugin, port);
    LilvNode* shortName = lilv_port_get(lint.plugin, port, lint.node(LILV_NS_LV2 "shortName"));
    const size_t nameLength = name != nullptr ? std::string(lilv_node_as_string(name)).size() : 0;
    const size_t shown = shortName != nullptr ? std::string(lilv_node_as_string(shortName)).size() : nameLength;
    if (shown == 0 || shown > kLongestShortName) problem("no name of at most 16 characters");
    lilv_node_free(name);
    lilv_node_free(shortName);

    if (!lilv_port_is_a(lint.plugin, port, lint.node(LV2_CORE__ControlPort))) continue;
    // Every parameter is in a group; the bypass, which hosts drive themselves, is not.
    LilvNode* designation = lilv_port_get(lint.plugin, port, lint.node(LV2_CORE__designation));
    LilvNode* group = lilv_port_get(lint.plugin, port, lint.node(LV2_PORT_GROUPS__group));
    if (designation == nullptr && (group == nullptr || !lilv_node_is_uri(group))) problem("no pg:group");
    lilv_node_free(designation);
    lilv_node_free(group);
    if (lilv_port_is_a(lint.plugin, port, lint.node(LV2_CORE__InputPort))) {
      const bool whole = lilv_port_has_property(lint.plugin, port, lint.node(LV2_CORE__integer)) ||
                         lilv_port_has_property(lint.plugin, port, lint.node(LV2_CORE__toggled));
      for (const char* bound : {LV2_CORE__default, LV2_CORE__minimum, LV2_CORE__maximum}) {
        LilvNode* value = lilv_port_get(lint.plugin, port, lint.node(bound));
        if (!literalFits(value, whole)) problem(std::string(bound) + " missing or of the wrong literal type");
        lilv_node_free(value);
      }
    }
    LilvScalePoints* points = lilv_port_get_scale_points(lint.plugin, port);
    std::set<std::string> labels;
    std::set<float> values;
    LILV_FOREACH(scale_points, i, points) {
      const LilvScalePoint* point = lilv_scale_points_get(points, i);
      if (!labels.insert(lilv_node_as_string(lilv_scale_point_get_label(point))).second) problem("scale labels repeat");
      if (!values.insert(lilv_node_as_float(lilv_scale_point_get_value(point))).second) problem("scale values repeat");
    }
    lilv_scale_points_free(points);
  }
  return problems;
}

TEST(LintPorts, EveryPortOfEveryPluginPassesThePortChecks) {
  LintWorld lint;
  ASSERT_NE(lint.plugin, nullptr);
  for (const LilvPlugin* plugin : lint.bundlePlugins) {
    lint.plugin = plugin;
    const std::vector<std::string> problems = portProblems(lint);
    EXPECT_TRUE(problems.empty()) << lilv_node_as_uri(lint.pluginUri()) << ": " << problems.size()
                                  << " problems, the first: " << problems.front();
  }
}

// --- Groups and priorities ------------------------------------------------------------------------------

// A control input as a paging host sees it; one without a group (the bypass) is in "Ctrls".
struct ControlInput {
  std::string symbol;
  std::string group;
  int priority = 0;
};
constexpr const char* kUngrouped = "Ctrls";

std::vector<ControlInput> controlInputs(LintWorld& lint) {
  std::vector<ControlInput> inputs;
  for (uint32_t index = 0; index < lilv_plugin_get_num_ports(lint.plugin); ++index) {
    const LilvPort* port = lilv_plugin_get_port_by_index(lint.plugin, index);
    if (!lilv_port_is_a(lint.plugin, port, lint.node(LV2_CORE__ControlPort)) ||
        !lilv_port_is_a(lint.plugin, port, lint.node(LV2_CORE__InputPort)))
      continue;
    ControlInput input{lint.portSymbol(port), kUngrouped, 0};
    LilvNode* group = lilv_port_get(lint.plugin, port, lint.node(LV2_PORT_GROUPS__group));
    if (group != nullptr) input.group = lilv_node_as_uri(group);
    lilv_node_free(group);
    LilvNode* priority = lilv_port_get(lint.plugin, port, lint.node(LV2_PORT_PROPS__displayPriority));
    if (priority != nullptr) input.priority = lilv_node_as_int(priority);
    lilv_node_free(priority);
    inputs.push_back(input);
  }
  return inputs;
}

// Groups have their place (lv2:index, which MOD sorts by), a symbol and a label; each holds at
// most four controls, a pattern lane's group sixteen steps in their order.
TEST(LintGroups, GroupsHoldFourControlsAndPatternGroupsSixteenSteps) {
  LintWorld lint;
  ASSERT_NE(lint.plugin, nullptr);
  std::map<std::string, std::vector<std::string>> members;
  for (const ControlInput& input : controlInputs(lint)) members[input.group].push_back(input.symbol);
  std::set<int> places;
  members.erase(kUngrouped);
  for (const auto& [group, symbols] : members) {
    const LilvNode* subject = lint.node(group);
    LilvNode* place = lilv_world_get(lint.world, subject, lint.node(LV2_CORE__index), nullptr);
    ASSERT_TRUE(place != nullptr && lilv_node_is_int(place)) << group << ": no lv2:index";
    EXPECT_TRUE(places.insert(lilv_node_as_int(place)).second) << group << ": lv2:index not unique";
    lilv_node_free(place);
    const std::string symbol = lint.text(subject, LV2_CORE__symbol);
    EXPECT_FALSE(symbol.empty() || lint.text(subject, std::string(kRdfs) + "label").empty()) << group;
    EXPECT_TRUE(lint.isA(subject, LV2_PORT_GROUPS__Group)) << group;
    if (symbol.rfind("pattern_", 0) == 0) {
      ASSERT_EQ(symbols.size(), 16u) << group;
      // Steps of one lane, in a row: "stMOD16" ... "stMOD31".
      const std::string lane = symbols.front().substr(0, symbols.front().find_first_of("0123456789"));
      const int first = std::stoi(symbols.front().substr(lane.size()));
      for (size_t k = 0; k < symbols.size(); ++k)
        EXPECT_EQ(symbols[k], lane + std::to_string(first + static_cast<int>(k)));
    } else {
      EXPECT_LE(symbols.size(), static_cast<size_t>(kControlsPerScreen)) << group;
    }
  }
}

// A host that pages four controls at a time, sorting them by display priority and then gathering
// them by group in the order the groups first appear, shows the controls a player reaches for
// first: master, sequencer, randomizers, mutes, then each device's output with its mix.
TEST(LintGroups, PagedHostsShowThePlayersControlsFirst) {
  struct Case {
    const char* uri;
    std::vector<std::string> first;
    size_t screens;
  };
  const Case cases[] = {
      // 908 parameters and the bypass: 235 screens, every one named after its group.
      {drel::lv2::uri::plugin,
       {"Master", "Sequencer", "Randomize", "Mutes 1-4", "Mutes 5-8", "Mutes 9-11", "Modulator Out", "Tape Stop Out",
        "Retrigger Out", "Reverser Out", "Stretcher Out", "Lofi Out", "Distortion Out", "Gater Out", "Delay Out",
        "Shuffler Out"},
       235},
      // 37 controls, the bypass and the tempo: 12 screens.
      {drel::lv2::uri::performPlugin,
       {"Master", "Sequencer", "Randomize", "Mutes 1-4", "Mutes 5-8", "Mutes 9-11", "Device Mix 1-4", "Device Mix 5-8",
        "Device Mix 9-10", "Loop and Seed", "Library", kUngrouped},
       12},
  };
  LintWorld lint;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    lint.plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lint.world), lint.node(c.uri));
    ASSERT_NE(lint.plugin, nullptr);
    std::vector<ControlInput> inputs = controlInputs(lint);
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const ControlInput& a, const ControlInput& b) { return a.priority > b.priority; });
    std::vector<std::string> order;
    std::map<std::string, int> counts;
    for (const ControlInput& input : inputs) {
      if (counts[input.group]++ == 0) order.push_back(input.group);
    }
    std::vector<std::string> screens;
    for (const std::string& group : order) {
      const std::string label = group == kUngrouped ? group : lint.text(lint.node(group), std::string(kRdfs) + "label");
      for (int shown = 0; shown < counts[group]; shown += kControlsPerScreen) screens.push_back(label);
    }
    ASSERT_GE(screens.size(), c.first.size());
    EXPECT_EQ(std::vector<std::string>(screens.begin(), screens.begin() + static_cast<long>(c.first.size())), c.first);
    EXPECT_EQ(screens.size(), c.screens);
  }
}

// --- "Default" and a fresh instance -------------------------------------------------------------------

const LilvNode* defaultPreset(LintWorld& lint, std::vector<LilvNode*>& owned) {
  LilvNodes* presets = lilv_plugin_get_related(lint.plugin, lint.node(LV2_PRESETS__Preset));
  const LilvNode* found = nullptr;
  LILV_FOREACH(nodes, i, presets) {
    const LilvNode* preset = lilv_nodes_get(presets, i);
    lilv_world_load_resource(lint.world, preset);
    if (lint.text(preset, std::string(kRdfs) + "label") == "Default") {
      owned.push_back(lilv_node_duplicate(preset));
      found = owned.back();
    }
  }
  lilv_nodes_free(presets);
  return found;
}

// "Default" holds every port a host sets, each at its declared default, in the factory bank.
TEST(LintPresets, DefaultHoldsEveryPortAtItsDefault) {
  LintWorld lint;
  ASSERT_NE(lint.plugin, nullptr);
  std::vector<LilvNode*> owned;
  const LilvNode* preset = defaultPreset(lint, owned);
  ASSERT_NE(preset, nullptr);
  LilvNode* bank = lilv_world_get(lint.world, preset, lint.node(LV2_PRESETS__bank), nullptr);
  EXPECT_TRUE(bank != nullptr && std::string(lilv_node_as_uri(bank)) == drel::lv2::uri::factoryBank);
  lilv_node_free(bank);
  Host host(true, WorkerMode::None);
  LilvState* state = lilv_state_new_from_world(lint.world, host.urids.mapFeature(), preset);
  ASSERT_NE(state, nullptr);
  struct Seen {
    LintWorld* lint;
    std::vector<std::string> differing;
    int count = 0;
  } seen{&lint, {}, 0};
  lilv_state_emit_port_values(
      state,
      [](const char* symbol, void* data, const void* value, uint32_t, uint32_t) {
        auto& s = *static_cast<Seen*>(data);
        ++s.count;
        LilvNode* node = lilv_new_string(s.lint->world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(s.lint->plugin, node);
        lilv_node_free(node);
        LilvNode* fallback =
            port != nullptr ? lilv_port_get(s.lint->plugin, port, s.lint->node(LV2_CORE__default)) : nullptr;
        if (fallback == nullptr || lilv_node_as_float(fallback) != *static_cast<const float*>(value))
          s.differing.push_back(symbol);
        lilv_node_free(fallback);
      },
      &seen);
  lilv_state_free(state);
  for (LilvNode* node : owned) lilv_node_free(node);
  EXPECT_TRUE(seen.differing.empty()) << seen.differing.size() << " ports differ, the first " << seen.differing.front();
  EXPECT_EQ(seen.count, kParameterCount - 3 - 15);  // without the status values and the triggers
}

// A fresh instance, its ports at their declared defaults as hosts start them, sounds like the
// VST 2 edition after its host selects the first program (lilv's own tests play "Default").
TEST(LintPresets, AFreshInstancePlaysTheFirstFactoryProgram) {
  LintWorld lint;
  ASSERT_NE(lint.plugin, nullptr);
  lv2host::TwinScene scene;
  scene.sampleRate = kRate;
  scene.frames = 24000;
  scene.hostPlaying = true;
  const lv2host::Renders renders = lv2host::renderTwins(
      scene, [](vsthost::LoadedPlugin& vst) { vst.setProgram(0); },
      [&](Host& host) {
        std::unique_ptr<Instance> instance = lv2host::makeFrizzet(host, kRate);
        for (uint32_t index = 0; index < lilv_plugin_get_num_ports(lint.plugin); ++index) {
          const LilvPort* port = lilv_plugin_get_port_by_index(lint.plugin, index);
          if (!lilv_port_is_a(lint.plugin, port, lint.node(LV2_CORE__ControlPort)) ||
              !lilv_port_is_a(lint.plugin, port, lint.node(LV2_CORE__InputPort)))
            continue;
          LilvNode* fallback = lilv_port_get(lint.plugin, port, lint.node(LV2_CORE__default));
          instance->control(index) = lilv_node_as_float(fallback);
          lilv_node_free(fallback);
        }
        return instance;
      });
  EXPECT_TRUE(lv2host::hasSound(renders.vst));
  EXPECT_EQ(lv2host::firstDifference(renders), -1);
}

}  // namespace
