#include "tools/frizzet-host/Lv2Plugin.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "params/DeviceParameters.h"
#include "params/FactoryPrograms.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "tools/frizzet-host/Lv2PortValues.h"
#include "tools/frizzet-host/ParameterLookup.h"
#include "tools/frizzet-host/PluginSession.h"
#include "tools/frizzet-host/Render.h"
#include "tools/frizzet-host/ToolError.h"
#include "tools/lv2host/Lv2Host.h"

namespace fz::tool {

namespace {

constexpr const char* kFrizzetUri = "urn:mossglade:frizzet";
// What a state saved by the tool is called inside its file.
constexpr const char* kSavedStateUri = "urn:frizzet-host:state";
constexpr const char* kStatePrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";
// An atom sequence holds a block's MIDI and a position: a few hundred bytes each block.
constexpr size_t kSequenceWords = 8192;
constexpr uint32_t kSequenceBytes = kSequenceWords * sizeof(uint64_t);
// The worker's answers to a block are delivered before the next one, so a render is the same
// every time, however busy the machine.
constexpr auto kWorkerTimeout = std::chrono::seconds(20);

// liblilv keeps a plug-in's answer to a restore to itself: a restore goes through a descriptor
// whose state interface notes the answer. The tool restores on one thread at a time.
struct RestoreWatch {
  const LV2_Descriptor* descriptor = nullptr;
  const LV2_State_Interface* state = nullptr;
  LV2_State_Status status = LV2_STATE_SUCCESS;
};
RestoreWatch* currentRestore = nullptr;

LV2_State_Status watchedRestore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                                uint32_t flags, const LV2_Feature* const* features) {
  currentRestore->status = currentRestore->state->restore(handle, retrieve, state, flags, features);
  return currentRestore->status;
}

const LV2_State_Interface kWatchedState{nullptr, &watchedRestore};

const void* watchedExtensionData(const char* uri) {
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &kWatchedState;
  return currentRestore->descriptor->extension_data(uri);
}

bool isFrizzetUri(const std::string& uri) { return uri.rfind(kFrizzetUri, 0) == 0; }

// The symbols of the units hosts see most; other units give their own units:symbol.
const std::map<std::string, std::string>& knownUnitSymbols() {
  static const std::map<std::string, std::string> symbols{
      {LV2_UNITS__db, "dB"},      {LV2_UNITS__hz, "Hz"},
      {LV2_UNITS__khz, "kHz"},    {LV2_UNITS__mhz, "MHz"},
      {LV2_UNITS__ms, "ms"},      {LV2_UNITS__s, "s"},
      {LV2_UNITS__min, "min"},    {LV2_UNITS__pc, "%"},
      {LV2_UNITS__bpm, "BPM"},    {LV2_UNITS__semitone12TET, "semitones"},
      {LV2_UNITS__cent, "cents"}, {LV2_UNITS__oct, "octaves"},
      {LV2_UNITS__degree, "°"},   {LV2_UNITS__frame, "frames"},
      {LV2_UNITS__bar, "bars"},   {LV2_UNITS__beat, "beats"},
      {LV2_UNITS__m, "m"},        {LV2_UNITS__cm, "cm"},
      {LV2_UNITS__mm, "mm"},      {LV2_UNITS__km, "km"},
      {LV2_UNITS__inch, "in"},    {LV2_UNITS__mile, "mi"},
      {LV2_UNITS__coef, ""}};
  return symbols;
}

// A world with the nodes the tool asks about; freed with it.
class World {
 public:
  World() : world(lilv_world_new()) {}
  ~World() {
    for (auto& entry : nodes) lilv_node_free(entry.second);
    lilv_world_free(world);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  LilvWorld* get() const { return world; }
  const LilvNode* node(const char* uri) {
    LilvNode*& cached = nodes[uri];
    if (cached == nullptr) cached = lilv_new_uri(world, uri);
    return cached;
  }

 private:
  LilvWorld* world;
  std::map<std::string, LilvNode*> nodes;
};

// A node the caller owns.
struct OwnedNode {
  explicit OwnedNode(LilvNode* owned) : node(owned) {}
  ~OwnedNode() { lilv_node_free(node); }
  OwnedNode(const OwnedNode&) = delete;
  OwnedNode& operator=(const OwnedNode&) = delete;
  LilvNode* node;
};

std::string nodeText(const LilvNode* node) { return node != nullptr ? lilv_node_as_string(node) : ""; }

float nodeFloat(const LilvNode* node, float otherwise) {
  return node != nullptr && (lilv_node_is_float(node) || lilv_node_is_int(node)) ? lilv_node_as_float(node) : otherwise;
}

enum class PortKind { Control, Audio, Atom };

struct Port {
  PortKind kind = PortKind::Control;
  bool input = true;
  bool takesPositions = false;
  bool takesMidi = false;
  int32_t parameter = -1;  // control ports: the parameter index
  std::string symbol;
  float control = 0.0f;
  std::vector<float> audio;
  std::vector<uint64_t> sequence;
};

struct Preset {
  LilvNode* uri;
  std::string label;
};

class Lv2Plugin final : public HostedPlugin {
 public:
  Lv2Plugin(std::unique_ptr<World> lilvWorld, const LilvPlugin* found);
  ~Lv2Plugin() override;
  Lv2Plugin(const Lv2Plugin&) = delete;
  Lv2Plugin& operator=(const Lv2Plugin&) = delete;

  std::string effectName() override { return name; }
  std::string vendorString() override { return author; }
  std::string productString() override { return uri; }
  int32_t uniqueId() const override { return 0; }
  int32_t version() const override { return 0; }
  int32_t vendorVersion() override { return 0; }
  int32_t numInputs() const override { return static_cast<int32_t>(audioInputs.size()); }
  int32_t numOutputs() const override { return static_cast<int32_t>(audioOutputs.size()); }
  std::vector<PortSummary> portList() const override;
  bool isFrizzet() const override { return uri == kFrizzetUri && numParams() >= kParameterCount; }
  const char* formatName() const override { return "LV2"; }

  void prepare(double sampleRate, int32_t blockSize) override;
  void resume() override;
  void suspend() override;

  int32_t numParams() const override { return static_cast<int32_t>(controls.size()); }
  std::string parameterName(int32_t index) override { return controls.at(static_cast<size_t>(index)).name; }
  std::string parameterId(int32_t index) override { return controls.at(static_cast<size_t>(index)).symbol; }
  std::string parameterLabel(int32_t index) override { return values->label(index); }
  std::string parameterDisplay(int32_t index) override { return values->display(index, plains()); }
  float getParameter(int32_t index) override { return values->normalized(index, cell(index)); }
  // Outputs too: the plug-in writes them anew in every block.
  void setParameter(int32_t index, float normalized) override { cell(index) = values->plain(index, normalized); }
  bool setParameterFromText(int32_t index, const std::string& text) override;
  bool isAutomatable(int32_t index) override { return controls.at(static_cast<size_t>(index)).automatable; }
  bool isSwitch(int32_t index) override { return controls.at(static_cast<size_t>(index)).toggled; }
  std::vector<std::string> choices(int32_t index) override;

  int32_t numPrograms() const override { return static_cast<int32_t>(presets.size()); }
  void setProgram(int32_t index) override;
  int32_t getProgram() override { return std::max(currentPreset, 0); }
  std::string programName() override;
  std::string programNameIndexed(int32_t index) override { return presets.at(static_cast<size_t>(index)).label; }
  void selectDefaultProgram() override {}  // the ports start at their defaults
  bool programsAreChunks() const override { return hasState; }

  std::string applyPreset(const StateOptions& options) override;
  std::vector<uint8_t> presetFileBytes(const std::string& presetName) override;
  const char* presetFileExtension() const override { return ".ttl"; }
  std::string loadLibraryProgram(const std::string&, int32_t) override {
    throw BadInput("--library-bank works only with Frizzet's VST 2 edition");
  }

  int64_t tailFrames() override { return 0; }
  bool waitForBackgroundWork() override;

  void startTransport(const HostSetup& host, double sampleRate) override;
  void sendMidi(const std::vector<vsthost::MidiMessage>& messages) override;
  void processStereoBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                          int32_t frames) override;
  void process(float** inputs, float** outputs, int32_t frames) override {
    processStereoBlock(inputs[0], inputs[1], outputs[0], outputs[1], frames);
  }

 private:
  void readPorts();
  void readPresets();
  void checkFeatures();
  float& cell(int32_t index) { return ports[controls.at(static_cast<size_t>(index)).port].control; }
  std::vector<float> plains() const;
  // False when the plug-in refused the state; the ports take its values all the same.
  bool restore(LilvState* state);
  void writeSequences(uint32_t frames);
  void runBlock(uint32_t frames);
  static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);
  static const void* getPortValue(const char* symbol, void* self, uint32_t* size, uint32_t* type);

  std::unique_ptr<World> world;
  const LilvPlugin* plugin;
  std::string uri, name, author;
  lv2host::Host host{true, lv2host::WorkerMode::Thread};
  LilvInstance* instance = nullptr;
  bool active = false;
  bool hasState = false;
  double rate = 48000.0;
  uint32_t largestBlock = 0;

  std::vector<Port> ports;
  std::vector<ControlPortInfo> controls;
  std::vector<uint32_t> audioInputs, audioOutputs;
  std::unique_ptr<Lv2PortValues> values;
  std::vector<Preset> presets;
  int32_t currentPreset = -1;

  // The transport: started by startTransport, sent as a time:Position at the start of every block.
  bool transportKnown = false;
  HostSetup setup;
  double beat = 0.0;  // in quarter notes, as the VST 2 host counts
  double frame = 0.0;
  std::vector<vsthost::MidiMessage> midi;
  int requestsServed = 0;
  LV2_Atom_Forge forge{};

  struct Urids {
    LV2_URID chunk, sequence, floatType, doubleType, intType, longType, boolType, midiEvent, position, speed, beat,
        beatsPerMinute, beatsPerBar, beatUnit, frame;
  } urid{};
};

Lv2Plugin::Lv2Plugin(std::unique_ptr<World> lilvWorld, const LilvPlugin* found)
    : world(std::move(lilvWorld)), plugin(found), uri(nodeText(lilv_plugin_get_uri(found))) {
  if (!lilv_plugin_verify(plugin)) throw BadInput("the LV2 plug-in " + uri + " is described incompletely");
  const OwnedNode pluginName(lilv_plugin_get_name(plugin));
  const OwnedNode authorName(lilv_plugin_get_author_name(plugin));
  name = nodeText(pluginName.node);
  author = nodeText(authorName.node);
  LV2_URID_Map& map = *host.urids.mapFeature();
  const auto id = [&](const char* text) { return map.map(map.handle, text); };
  urid = {id(LV2_ATOM__Chunk),       id(LV2_ATOM__Sequence), id(LV2_ATOM__Float), id(LV2_ATOM__Double),
          id(LV2_ATOM__Int),         id(LV2_ATOM__Long),     id(LV2_ATOM__Bool),  id(LV2_MIDI__MidiEvent),
          id(LV2_TIME__Position),    id(LV2_TIME__speed),    id(LV2_TIME__beat),  id(LV2_TIME__beatsPerMinute),
          id(LV2_TIME__beatsPerBar), id(LV2_TIME__beatUnit), id(LV2_TIME__frame)};
  lv2_atom_forge_init(&forge, host.urids.mapFeature());
  readPorts();
  readPresets();
  const OwnedNode stateInterface(lilv_new_uri(world->get(), LV2_STATE__interface));
  hasState = lilv_plugin_has_extension_data(plugin, stateInterface.node);
  values = isFrizzet() ? frizzetParameterValues(controls) : portPropertyValues(controls);
}

Lv2Plugin::~Lv2Plugin() {
  if (instance != nullptr) {
    if (active) lilv_instance_deactivate(instance);
    host.worker.waitUntilIdle(kWorkerTimeout);
    host.worker.deliverResponses();
    host.worker.attach(nullptr, nullptr);
    lilv_instance_free(instance);
  }
  for (Preset& preset : presets) lilv_node_free(preset.uri);
}

void Lv2Plugin::readPorts() {
  World& w = *world;
  const uint32_t count = lilv_plugin_get_num_ports(plugin);
  ports.resize(count);
  for (uint32_t index = 0; index < count; ++index) {
    const LilvPort* lilvPort = lilv_plugin_get_port_by_index(plugin, index);
    Port& port = ports[index];
    port.symbol = nodeText(lilv_port_get_symbol(plugin, lilvPort));
    port.input = lilv_port_is_a(plugin, lilvPort, w.node(LILV_URI_INPUT_PORT));
    const bool output = lilv_port_is_a(plugin, lilvPort, w.node(LILV_URI_OUTPUT_PORT));
    const bool optional = lilv_port_has_property(plugin, lilvPort, w.node(LV2_CORE__connectionOptional));
    if (lilv_port_is_a(plugin, lilvPort, w.node(LILV_URI_CONTROL_PORT))) {
      port.kind = PortKind::Control;
      ControlPortInfo info;
      info.port = index;
      info.symbol = port.symbol;
      const OwnedNode portName(lilv_port_get_name(plugin, lilvPort));
      info.name = nodeText(portName.node);
      info.output = output;
      LilvNode *defaultNode = nullptr, *minimumNode = nullptr, *maximumNode = nullptr;
      lilv_port_get_range(plugin, lilvPort, &defaultNode, &minimumNode, &maximumNode);
      info.minimum = nodeFloat(minimumNode, 0.0f);
      info.maximum = nodeFloat(maximumNode, 1.0f);
      info.defaultValue = std::clamp(nodeFloat(defaultNode, info.minimum), std::min(info.minimum, info.maximum),
                                     std::max(info.minimum, info.maximum));
      lilv_node_free(defaultNode);
      lilv_node_free(minimumNode);
      lilv_node_free(maximumNode);
      info.toggled = lilv_port_has_property(plugin, lilvPort, w.node(LV2_CORE__toggled));
      info.enumeration = lilv_port_has_property(plugin, lilvPort, w.node(LV2_CORE__enumeration));
      info.integer =
          info.toggled || info.enumeration || lilv_port_has_property(plugin, lilvPort, w.node(LV2_CORE__integer));
      info.logarithmic = lilv_port_has_property(plugin, lilvPort, w.node(LV2_PORT_PROPS__logarithmic));
      info.automatable = port.input && !lilv_port_has_property(plugin, lilvPort, w.node(LV2_PORT_PROPS__notAutomatic));
      if (LilvScalePoints* points = lilv_port_get_scale_points(plugin, lilvPort)) {
        LILV_FOREACH(scale_points, i, points) {
          const LilvScalePoint* point = lilv_scale_points_get(points, i);
          info.scalePoints.push_back(
              {nodeFloat(lilv_scale_point_get_value(point), 0.0f), nodeText(lilv_scale_point_get_label(point))});
        }
        lilv_scale_points_free(points);
      }
      const OwnedNode unit(lilv_port_get(plugin, lilvPort, w.node(LV2_UNITS__unit)));
      if (unit.node != nullptr) {
        const auto known = knownUnitSymbols().find(nodeText(unit.node));
        if (known != knownUnitSymbols().end()) {
          info.unit = known->second;
        } else {
          const OwnedNode symbol(lilv_world_get(w.get(), unit.node, w.node(LV2_UNITS__symbol), nullptr));
          info.unit = nodeText(symbol.node);
        }
      }
      port.control = info.defaultValue;
      port.parameter = static_cast<int32_t>(controls.size());
      controls.push_back(std::move(info));
    } else if (lilv_port_is_a(plugin, lilvPort, w.node(LILV_URI_AUDIO_PORT)) ||
               lilv_port_is_a(plugin, lilvPort, w.node(LILV_URI_CV_PORT))) {
      port.kind = PortKind::Audio;
      // CV ports get silence and are otherwise not heard.
      if (lilv_port_is_a(plugin, lilvPort, w.node(LILV_URI_AUDIO_PORT)))
        (port.input ? audioInputs : audioOutputs).push_back(index);
    } else if (lilv_port_is_a(plugin, lilvPort, w.node(LILV_URI_ATOM_PORT))) {
      port.kind = PortKind::Atom;
      port.takesPositions = port.input && lilv_port_supports_event(plugin, lilvPort, w.node(LV2_TIME__Position));
      port.takesMidi = port.input && lilv_port_supports_event(plugin, lilvPort, w.node(LV2_MIDI__MidiEvent));
    } else if (!optional) {
      throw BadInput("the LV2 plug-in " + uri + " has a port of a kind frizzet-host cannot connect: " + port.symbol);
    }
  }
}

void Lv2Plugin::readPresets() {
  LilvNodes* related = lilv_plugin_get_related(plugin, world->node(LV2_PRESETS__Preset));
  LILV_FOREACH(nodes, i, related) {
    const LilvNode* preset = lilv_nodes_get(related, i);
    lilv_world_load_resource(world->get(), preset);
    const OwnedNode label(lilv_world_get(world->get(), preset, world->node(LILV_NS_RDFS "label"), nullptr));
    presets.push_back({lilv_node_duplicate(preset), nodeText(label.node)});
  }
  lilv_nodes_free(related);
  // Frizzet's editions count their presets as the VST 2 edition counts its programs; the rest,
  // and every other plug-in's, by name.
  std::vector<std::string> order;
  if (isFrizzetUri(uri)) {
    ParameterTable table;
    buildParameterTable(table);
    for (const drel::Program& program : buildFactoryPrograms(table)) order.push_back(program.name);
  }
  const auto rank = [&](const Preset& preset) {
    return static_cast<size_t>(std::find(order.begin(), order.end(), preset.label) - order.begin());
  };
  std::stable_sort(presets.begin(), presets.end(), [&](const Preset& a, const Preset& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a.label < b.label;
  });
}

void Lv2Plugin::checkFeatures() {
  LilvNodes* required = lilv_plugin_get_required_features(plugin);
  std::string missing;
  LILV_FOREACH(nodes, i, required) {
    const std::string feature = nodeText(lilv_nodes_get(required, i));
    if (feature != LV2_URID__map && feature != LV2_URID__unmap && feature != LV2_WORKER__schedule)
      missing += (missing.empty() ? "" : ", ") + feature;
  }
  lilv_nodes_free(required);
  if (!missing.empty())
    throw BadInput("the LV2 plug-in " + uri + " needs host features frizzet-host does not offer: " + missing);
}

void Lv2Plugin::prepare(double sampleRate, int32_t blockSize) {
  checkFeatures();
  rate = sampleRate;
  largestBlock = static_cast<uint32_t>(std::max(blockSize, 1));
  instance = lilv_plugin_instantiate(plugin, sampleRate, host.features());
  if (instance == nullptr) throw Failure("the LV2 plug-in " + uri + " could not be instantiated");
  for (uint32_t index = 0; index < ports.size(); ++index) {
    Port& port = ports[index];
    void* buffer = nullptr;
    switch (port.kind) {
      case PortKind::Control: buffer = &port.control; break;
      case PortKind::Audio:
        port.audio.assign(largestBlock, 0.0f);
        buffer = port.audio.data();
        break;
      case PortKind::Atom:
        port.sequence.assign(kSequenceWords, 0);
        buffer = port.sequence.data();
        break;
    }
    lilv_instance_connect_port(instance, index, buffer);
  }
  host.worker.attach(
      static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface)),
      lilv_instance_get_handle(instance));
}

void Lv2Plugin::resume() {
  if (instance == nullptr || active) return;
  lilv_instance_activate(instance);
  active = true;
}

void Lv2Plugin::suspend() {
  if (instance == nullptr || !active) return;
  lilv_instance_deactivate(instance);
  active = false;
}

std::vector<PortSummary> Lv2Plugin::portList() const {
  std::vector<PortSummary> list;
  for (uint32_t index = 0; index < ports.size(); ++index) {
    const Port& port = ports[index];
    std::string kind = port.kind == PortKind::Control ? "control" : port.kind == PortKind::Audio ? "audio" : "atom";
    kind += port.input ? " input" : " output";
    if (port.takesPositions || port.takesMidi)
      kind += std::string(" (") + (port.takesPositions ? "time:Position" : "") +
              (port.takesPositions && port.takesMidi ? ", " : "") + (port.takesMidi ? "MIDI" : "") + ")";
    list.push_back({index, port.symbol, kind});
  }
  return list;
}

std::vector<std::string> Lv2Plugin::choices(int32_t index) {
  const ControlPortInfo& control = controls.at(static_cast<size_t>(index));
  std::vector<std::string> names;
  if (!control.enumeration) return names;
  std::vector<ScalePoint> points = control.scalePoints;
  std::stable_sort(points.begin(), points.end(),
                   [](const ScalePoint& a, const ScalePoint& b) { return a.value < b.value; });
  for (const ScalePoint& point : points) names.push_back(point.label);
  return names;
}

std::vector<float> Lv2Plugin::plains() const {
  std::vector<float> result;
  result.reserve(controls.size());
  for (const ControlPortInfo& control : controls) result.push_back(ports[control.port].control);
  return result;
}

bool Lv2Plugin::setParameterFromText(int32_t index, const std::string& text) {
  if (controls.at(static_cast<size_t>(index)).output) return false;
  const std::optional<float> plain = values->plainFromText(index, text, plains());
  if (!plain) return false;
  cell(index) = values->plain(index, values->normalized(index, *plain));
  return true;
}

std::string Lv2Plugin::programName() {
  return currentPreset >= 0 ? presets[static_cast<size_t>(currentPreset)].label : "the ports' defaults";
}

void Lv2Plugin::setProgram(int32_t index) {
  if (index < 0 || index >= numPrograms()) return;
  LilvState* state =
      lilv_state_new_from_world(world->get(), host.urids.mapFeature(), presets[static_cast<size_t>(index)].uri);
  if (state == nullptr)
    throw BadInput("the preset " + nodeText(presets[static_cast<size_t>(index)].uri) + " cannot be read");
  const bool taken = restore(state);
  lilv_state_free(state);
  if (!taken) throw BadInput("the plug-in refused its preset " + nodeText(presets[static_cast<size_t>(index)].uri));
  currentPreset = index;
}

void Lv2Plugin::setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) {
  Lv2Plugin& target = *static_cast<Lv2Plugin*>(self);
  const Urids& id = target.urid;
  double number = 0.0;
  if (type == id.floatType && size == sizeof(float)) {
    number = *static_cast<const float*>(value);
  } else if (type == id.doubleType && size == sizeof(double)) {
    number = *static_cast<const double*>(value);
  } else if ((type == id.intType || type == id.boolType) && size == sizeof(int32_t)) {
    number = *static_cast<const int32_t*>(value);
  } else if (type == id.longType && size == sizeof(int64_t)) {
    number = static_cast<double>(*static_cast<const int64_t*>(value));
  } else {
    return;
  }
  if (!std::isfinite(number)) return;
  for (Port& port : target.ports) {
    if (port.kind != PortKind::Control || !port.input || port.symbol != symbol) continue;
    const ControlPortInfo& info = target.controls[static_cast<size_t>(port.parameter)];
    port.control = std::clamp(static_cast<float>(number), std::min(info.minimum, info.maximum),
                              std::max(info.minimum, info.maximum));
  }
}

const void* Lv2Plugin::getPortValue(const char* symbol, void* self, uint32_t* size, uint32_t* type) {
  const Lv2Plugin& source = *static_cast<const Lv2Plugin*>(self);
  for (const Port& port : source.ports) {
    if (port.kind != PortKind::Control || !port.input || port.symbol != symbol) continue;
    *size = sizeof(float);
    *type = source.urid.floatType;
    return &port.control;
  }
  *size = 0;
  *type = 0;
  return nullptr;
}

bool Lv2Plugin::restore(LilvState* state) {
  // Without the worker among the features an inactive plug-in takes the state at once.
  const LV2_Feature* const* features = host.restoreFeatures(false);
  RestoreWatch watch;
  watch.descriptor = lilv_instance_get_descriptor(instance);
  watch.state =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
  if (watch.state == nullptr || watch.state->restore == nullptr) {
    lilv_state_restore(state, instance, &Lv2Plugin::setPortValue, this, 0, features);
    return true;
  }
  LV2_Descriptor watched = *watch.descriptor;
  watched.extension_data = &watchedExtensionData;
  LilvInstance view{&watched, lilv_instance_get_handle(instance), nullptr};
  currentRestore = &watch;
  lilv_state_restore(state, &view, &Lv2Plugin::setPortValue, this, 0, features);
  currentRestore = nullptr;
  return watch.status == LV2_STATE_SUCCESS;
}

std::string Lv2Plugin::applyPreset(const StateOptions& options) {
  if (options.presetFile)
    throw BadInput(options.preset + " is a VST 2 preset file; " + name +
                   " is an LV2 plug-in: give one of its presets by name or URI, or an LV2 state file (.ttl)");
  if (!options.presetText.empty()) {
    LilvState* state = lilv_state_new_from_string(world->get(), host.urids.mapFeature(), options.presetText.c_str());
    if (state == nullptr) throw BadInput(options.preset + " holds no LV2 state that can be read");
    const std::string owner = nodeText(lilv_state_get_plugin_uri(state));
    // Frizzet's two editions read each other's states.
    if (owner != uri && !(isFrizzetUri(owner) && isFrizzetUri(uri))) {
      lilv_state_free(state);
      throw BadInput(options.preset + " belongs to the LV2 plug-in " + (owner.empty() ? "(none named)" : owner) +
                     ", not to this one, " + uri);
    }
    const char* label = lilv_state_get_label(state);
    const std::string stateName = label != nullptr ? label : "";
    const bool taken = restore(state);
    lilv_state_free(state);
    if (!taken) throw BadInput("the plug-in refused the state in " + options.preset);
    return stateName;
  }
  for (size_t i = 0; i < presets.size(); ++i) {
    if (nodeText(presets[i].uri) == options.preset || editDistance(presets[i].label, options.preset) == 0) {
      setProgram(static_cast<int32_t>(i));
      return presets[i].label;
    }
  }
  std::string list;
  for (const Preset& preset : presets) list += (list.empty() ? "\"" : ", \"") + preset.label + "\"";
  throw BadInput("the LV2 plug-in " + uri + " has no preset \"" + options.preset +
                 "\" and no such file exists; its presets: " + (list.empty() ? "none" : list));
}

std::vector<uint8_t> Lv2Plugin::presetFileBytes(const std::string& presetName) {
  LilvState* state = lilv_state_new_from_instance(
      plugin, instance, host.urids.mapFeature(), nullptr, nullptr, nullptr, nullptr, &Lv2Plugin::getPortValue, this,
      LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.restoreFeatures(false));
  if (state == nullptr) throw Failure("the LV2 plug-in " + uri + " gave no state");
  lilv_state_set_label(state, presetName.c_str());
  char* text = lilv_state_to_string(world->get(), host.urids.mapFeature(), host.urids.unmapFeature(), state,
                                    kSavedStateUri, nullptr);
  lilv_state_free(state);
  if (text == nullptr) throw Failure("the state of the LV2 plug-in " + uri + " could not be written as Turtle");
  // liblilv writes the prefixed names without declaring the prefixes.
  std::string turtle = kStatePrefixes;
  turtle += text;
  lilv_free(text);
  std::vector<uint8_t> bytes(turtle.begin(), turtle.end());
  return bytes;
}

bool Lv2Plugin::waitForBackgroundWork() {
  if (!host.worker.waitUntilIdle(kWorkerTimeout)) return false;
  host.worker.deliverResponses();
  return true;
}

void Lv2Plugin::startTransport(const HostSetup& transport, double) {
  setup = transport;
  transportKnown = true;
  beat = transport.startBeat;
  frame = transport.startBeat * 60.0 / transport.tempo * rate;
}

void Lv2Plugin::sendMidi(const std::vector<vsthost::MidiMessage>& messages) {
  midi.insert(midi.end(), messages.begin(), messages.end());
}

void Lv2Plugin::writeSequences(uint32_t frames) {
  std::stable_sort(midi.begin(), midi.end(), [](const vsthost::MidiMessage& a, const vsthost::MidiMessage& b) {
    return a.deltaFrames < b.deltaFrames;
  });
  for (Port& port : ports) {
    if (port.kind != PortKind::Atom) continue;
    if (!port.input) {
      // Room for what the plug-in writes.
      auto* atom = reinterpret_cast<LV2_Atom*>(port.sequence.data());
      atom->type = urid.chunk;
      atom->size = kSequenceBytes - sizeof(LV2_Atom);
      continue;
    }
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(port.sequence.data()), kSequenceBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    if (port.takesPositions && transportKnown) {
      // The position the VST 2 host reports, in beats of the time signature's unit.
      const double unitsPerQuarter = setup.signature.denominator / 4.0;
      lv2_atom_forge_frame_time(&forge, 0);
      LV2_Atom_Forge_Frame object;
      lv2_atom_forge_object(&forge, &object, 0, urid.position);
      lv2_atom_forge_key(&forge, urid.frame);
      lv2_atom_forge_long(&forge, static_cast<int64_t>(frame));
      lv2_atom_forge_key(&forge, urid.speed);
      lv2_atom_forge_float(&forge, setup.playing ? 1.0f : 0.0f);
      lv2_atom_forge_key(&forge, urid.beat);
      lv2_atom_forge_double(&forge, beat * unitsPerQuarter);
      lv2_atom_forge_key(&forge, urid.beatUnit);
      lv2_atom_forge_int(&forge, setup.signature.denominator);
      lv2_atom_forge_key(&forge, urid.beatsPerBar);
      lv2_atom_forge_float(&forge, static_cast<float>(setup.signature.numerator));
      lv2_atom_forge_key(&forge, urid.beatsPerMinute);
      lv2_atom_forge_double(&forge, setup.tempo * unitsPerQuarter);
      lv2_atom_forge_pop(&forge, &object);
    }
    if (port.takesMidi) {
      for (const vsthost::MidiMessage& message : midi) {
        const uint8_t bytes[3] = {message.status, message.data1, message.data2};
        // Program changes and channel pressure carry one data byte.
        const uint32_t size = (message.status & 0xE0) == 0xC0 ? 2 : 3;
        lv2_atom_forge_frame_time(&forge, std::clamp<int64_t>(message.deltaFrames, 0, frames - 1));
        lv2_atom_forge_atom(&forge, size, urid.midiEvent);
        lv2_atom_forge_write(&forge, bytes, size);
      }
    }
    lv2_atom_forge_pop(&forge, &sequence);
  }
  midi.clear();
}

void Lv2Plugin::runBlock(uint32_t frames) {
  writeSequences(frames);
  lilv_instance_run(instance, frames);
  // Work asked for in this block is done and answered before the next.
  if (host.worker.requestCount() != requestsServed) {
    requestsServed = host.worker.requestCount();
    host.worker.waitUntilIdle(kWorkerTimeout);
  }
  host.worker.deliverResponses();
  if (transportKnown && setup.playing) {
    frame += frames;
    beat += frames / rate * setup.tempo / 60.0;
  }
}

void Lv2Plugin::processStereoBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                   int32_t frames) {
  if (instance == nullptr || frames < 1) return;
  for (int32_t done = 0; done < frames;) {
    const uint32_t count = std::min(largestBlock, static_cast<uint32_t>(frames - done));
    for (Port& port : ports)
      if (port.kind == PortKind::Audio && port.input) std::fill(port.audio.begin(), port.audio.end(), 0.0f);
    const float* in[2] = {inLeft + done, inRight + done};
    for (size_t c = 0; c < std::min<size_t>(audioInputs.size(), 2); ++c)
      std::copy_n(in[c], count, ports[audioInputs[c]].audio.begin());
    runBlock(count);
    float* out[2] = {outLeft + done, outRight + done};
    for (size_t c = 0; c < 2; ++c) {
      if (audioOutputs.empty()) {
        std::fill_n(out[c], count, 0.0f);
      } else {
        const Port& port = ports[audioOutputs[std::min(c, audioOutputs.size() - 1)]];
        std::copy_n(port.audio.begin(), count, out[c]);
      }
    }
    done += static_cast<int32_t>(count);
  }
}

bool hasManifest(const std::string& folder) {
  struct stat status {};
  return stat((folder + "/manifest.ttl").c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::unique_ptr<HostedPlugin> openLv2Bundle(const std::string& folder) {
  if (!hasManifest(folder)) throw BadInput(folder + " is a folder but no LV2 bundle: it has no manifest.ttl");
  auto world = std::make_unique<World>();
  std::string path = folder;
  if (path.back() != '/') path += '/';
  const OwnedNode bundle(lilv_new_file_uri(world->get(), nullptr, path.c_str()));
  lilv_world_load_bundle(world->get(), bundle.node);
  const LilvPlugins* plugins = lilv_world_get_all_plugins(world->get());
  const LilvPlugin* first = nullptr;
  LILV_FOREACH(plugins, i, plugins) {
    const LilvPlugin* candidate = lilv_plugins_get(plugins, i);
    if (first == nullptr || nodeText(lilv_plugin_get_uri(candidate)) < nodeText(lilv_plugin_get_uri(first)))
      first = candidate;
  }
  if (first == nullptr) throw BadInput(folder + " is no LV2 bundle that can be read: it describes no plug-in");
  return std::make_unique<Lv2Plugin>(std::move(world), first);
}

std::unique_ptr<HostedPlugin> openLv2Plugin(const std::string& uri) {
  auto world = std::make_unique<World>();
  lilv_world_load_all(world->get());
  const OwnedNode wanted(lilv_new_uri(world->get(), uri.c_str()));
  const LilvPlugin* found =
      wanted.node != nullptr ? lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world->get()), wanted.node) : nullptr;
  if (found == nullptr) {
    const char* searched = std::getenv("LV2_PATH");
    throw BadInput("no LV2 plug-in " + uri + " is installed (searched " +
                   (searched != nullptr ? std::string("LV2_PATH=") + searched
                                        : std::string("the default folders, such as ~/.lv2 and /usr/lib/lv2")) +
                   ") and no file of that name exists");
  }
  return std::make_unique<Lv2Plugin>(std::move(world), found);
}

}  // namespace fz::tool
