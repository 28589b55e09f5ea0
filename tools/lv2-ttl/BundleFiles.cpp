#include "tools/lv2-ttl/BundleFiles.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "lv2/PortLayout.h"
#include "lv2/Uris.h"
#include "tools/lv2-ttl/PortDescription.h"
#include "tools/lv2-ttl/Turtle.h"

namespace fz::lv2ttl {

namespace {

// Even numbers mark a release; a minor version of 0 would mark the plug-in experimental.
constexpr int kMinorVersion = 2;
constexpr int kMicroVersion = 0;
// The vendor as hosts show it (at most 11 characters on MOD's units) and the plug-in's words.
constexpr const char* kBrand = "MOSSGLADE";
constexpr const char* kLicense = "http://opensource.org/licenses/MIT";
constexpr const char* kShortDescription = "Step-sequenced stutter and glitch effect";
constexpr const char* kDescription =
    "Cuts, repeats, reverses, stretches, slows down, crushes, distorts, gates, delays and shuffles the "
    "incoming audio in time with the host's tempo. A step sequencer decides, step by step, which of ten "
    "effect devices play; the randomizers make new patterns and scenes. "
    "Copyright the Frizzet developers, under the MIT licence.";
// Room for the time or MIDI events of a block.
constexpr int kAtomBufferBytes = 8192;

std::string uriRef(const std::string& uri) { return "<" + uri + ">"; }

// An input for the events of a block, of the one kind it supports.
std::string eventInputText(const std::string& supports, const std::string& designation) {
  return "    a lv2:InputPort , atom:AtomPort ;\n"
         "    atom:bufferType atom:Sequence ;\n"
         "    atom:supports " +
         supports + " ;\n" + designation +
         "    lv2:portProperty lv2:connectionOptional ;\n"
         "    rsz:minimumSize " +
         std::to_string(kAtomBufferBytes) + " ;\n";
}

// The full edition's fixed port `port` at index `place` of a plug-in.
std::string fixedPortText(const drel::lv2::port::FixedPort& port, uint32_t place) {
  std::string text;
  switch (port.index) {
    case drel::lv2::port::inLeft:
    case drel::lv2::port::inRight: text = "    a lv2:InputPort , lv2:AudioPort ;\n"; break;
    case drel::lv2::port::outLeft:
    case drel::lv2::port::outRight: text = "    a lv2:OutputPort , lv2:AudioPort ;\n"; break;
    case drel::lv2::port::control: text = eventInputText("time:Position", "    lv2:designation lv2:control ;\n"); break;
    case drel::lv2::port::midiIn: text = eventInputText("midi:MidiEvent", ""); break;
    case drel::lv2::port::notify:
      text =
          "    a lv2:OutputPort , atom:AtomPort ;\n"
          "    atom:bufferType atom:Sequence ;\n"
          "    lv2:designation lv2:control ;\n"
          "    lv2:portProperty lv2:connectionOptional ;\n";
      break;
    case drel::lv2::port::enabled:
      text =
          "    a lv2:InputPort , lv2:ControlPort ;\n"
          "    lv2:designation lv2:enabled ;\n"
          "    lv2:default 1 ;\n"
          "    lv2:minimum 0 ;\n"
          "    lv2:maximum 1 ;\n"
          "    lv2:portProperty lv2:toggled ;\n";
      break;
    case drel::lv2::port::beatsPerMinute:
      text =
          "    a lv2:InputPort , lv2:ControlPort ;\n"
          "    lv2:designation time:beatsPerMinute ;\n"
          "    lv2:default 120.0 ;\n"
          "    lv2:minimum 1.0 ;\n"
          "    lv2:maximum 999.0 ;\n"
          "    units:unit units:bpm ;\n"
          "    lv2:portProperty lv2:connectionOptional ;\n";
      break;
    default: break;
  }
  text += "    lv2:index " + std::to_string(place) + " ;\n";
  text += "    lv2:symbol " + turtleString(port.symbol) + " ;\n";
  text += "    lv2:name " + turtleString(port.name) + "\n";
  return text;
}

// The ports a preset sets: the parameters the host writes, without the triggers.
bool presetCarries(const Parameter& parameter) { return !parameter.output && !parameter.momentary; }

const drel::lv2::port::FixedPort& fixedPort(uint32_t index) {
  return *std::find_if(std::begin(drel::lv2::port::kFixedPorts), std::end(drel::lv2::port::kFixedPorts),
                       [index](const drel::lv2::port::FixedPort& port) { return port.index == index; });
}

struct PlugInWords {
  const char* uri;
  const char* name;
  const char* shortDescription;
  const char* description;
};

constexpr PlugInWords kFullWords{drel::lv2::uri::plugin, "Frizzet", kShortDescription, kDescription};
constexpr PlugInWords kPerformWords{
    drel::lv2::uri::performPlugin, "Frizzet Perform", "Frizzet with the controls a player reaches for",
    "Frizzet's sound and state behind the controls a player reaches for while playing: master, sequencer, "
    "library, randomizers, mutes and each device's mix, in the units their values show. The pattern, the "
    "device settings and the order live in its state, its presets and the preset library; a state or preset "
    "of Frizzet loads here and sounds the same. Copyright the Frizzet developers, under the MIT licence."};

// What both plug-ins say of themselves, up to their ports.
std::string plugInHeadText(const PlugInWords& words) {
  std::string text = uriRef(words.uri) + "\n";
  text += "    a lv2:Plugin , lv2:ModulatorPlugin ;\n";
  text += "    doap:name " + turtleString(words.name) + " ;\n";
  text += "    doap:shortdesc " + turtleString(words.shortDescription) + " ;\n";
  text += "    rdfs:comment " + turtleString(words.description) + " ;\n";
  text += "    doap:license <" + std::string(kLicense) + "> ;\n";
  text += "    mod:brand " + turtleString(kBrand) + " ;\n";
  text += "    mod:label " + turtleString(words.name) + " ;\n";
  text += "    lv2:project fz:project ;\n";
  text += "    lv2:minorVersion " + std::to_string(kMinorVersion) + " ;\n";
  text += "    lv2:microVersion " + std::to_string(kMicroVersion) + " ;\n";
  text +=
      "    lv2:optionalFeature lv2:hardRTCapable , urid:map , work:schedule , state:threadSafeRestore ,\n"
      "        <http://lv2plug.in/ns/ext/log#log> ;\n";
  text += "    lv2:extensionData state:interface , work:interface ;\n";
  return text;
}

std::string performPortsText(const ParameterTable& table, const std::vector<float>& freshValues) {
  std::string text = "    lv2:port [\n";
  for (uint32_t k = 0; k < drel::lv2::perform::kPorts.size(); ++k) {
    const drel::lv2::perform::PerformPort& port = drel::lv2::perform::kPorts[k];
    if (port.fullPort < static_cast<uint32_t>(kParameterCount)) {
      text += parameterPortText(table, freshValues, static_cast<int32_t>(port.fullPort), {k, port.unit});
    } else {
      text += fixedPortText(fixedPort(port.fullPort), k);
    }
    text += k + 1 < drel::lv2::perform::kPorts.size() ? "  ] , [\n" : "  ] .\n";
  }
  return text;
}

// A preset's port values and state, for the ports of one plug-in.
std::string presetText(const ParameterTable& table, const FactoryPreset& preset, const PlugInWords& words,
                       const std::string& uri) {
  std::string text = "\n" + uriRef(uri) + "\n    a pset:Preset ;\n";
  text += "    lv2:appliesTo " + uriRef(words.uri) + " ;\n";
  text += "    rdfs:label " + turtleString(preset.program.name) + " ;\n";
  text += "    pset:bank " + uriRef(drel::lv2::uri::factoryBank) + " ;\n";
  text += "    lv2:port ";
  bool first = true;
  const bool perform = &words == &kPerformWords;
  const size_t places = perform ? drel::lv2::perform::kPorts.size() : static_cast<size_t>(table.count());
  for (size_t k = 0; k < places; ++k) {
    const drel::lv2::perform::PerformPort port =
        perform ? drel::lv2::perform::kPorts[k]
                : drel::lv2::perform::PerformPort{static_cast<uint32_t>(k), drel::lv2::perform::PortUnit::Plain};
    const auto i = static_cast<int32_t>(port.fullPort);
    if (i >= table.count() || static_cast<size_t>(i) >= preset.program.values.size() ||
        !presetCarries(table.descriptor(i)))
      continue;
    text += first ? "[\n" : " , [\n";
    first = false;
    text += "        lv2:symbol " + turtleString(portSymbol(table, i, port.unit)) + " ;\n";
    const float value = drel::lv2::perform::portValue(port.unit, preset.program.values[static_cast<size_t>(i)]);
    text += "        pset:value " + turtleNumber(value) + "\n    ]";
  }
  text += " ;\n    state:state [\n";
  text += "        fz:version \"" + std::to_string(kLv2StateVersion) + "\"^^xsd:int ;\n";
  text += "        fz:chunk \"" + base64(preset.chunk.data(), preset.chunk.size()) + "\"^^xsd:base64Binary\n";
  text += "    ] .\n";
  return text;
}

}  // namespace

std::string performPresetUri(const FactoryPreset& preset) {
  return drel::lv2::uri::performPresetPrefix + preset.uri.substr(std::string(drel::lv2::uri::presetPrefix).size());
}

std::string manifestText(const std::vector<FactoryPreset>& presets) {
  std::string text = turtlePrefixes();
  for (const char* plugin : {drel::lv2::uri::plugin, drel::lv2::uri::performPlugin}) {
    text += uriRef(plugin) + "\n    a lv2:Plugin ;\n    lv2:binary <Frizzet.so> ;\n    rdfs:seeAlso <frizzet.ttl> .\n";
  }
  for (const FactoryPreset& preset : presets) {
    for (const auto& [uri, plugin] : {std::pair{preset.uri, drel::lv2::uri::plugin},
                                      std::pair{performPresetUri(preset), drel::lv2::uri::performPlugin}}) {
      text += "\n";
      text += uriRef(uri) + "\n    a pset:Preset ;\n    lv2:appliesTo " + uriRef(plugin) +
              " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
  }
  return text;
}

std::string pluginText(const ParameterTable& table, const std::vector<float>& freshValues) {
  std::string text = turtlePrefixes();
  text +=
      "fz:project\n    a doap:Project ;\n    doap:name \"Frizzet\" ;\n"
      "    doap:maintainer [ a foaf:Person ; foaf:name " +
      turtleString(kBrand) + " ] .\n\n";
  text +=
      "fz:chunk\n    a rdf:Property ;\n    rdfs:label \"state chunk\" ;\n"
      "    rdfs:comment \"The plug-in's whole state, as the VST 2 edition stores it.\" .\n\n";
  text +=
      "fz:ports\n    a rdf:Property ;\n    rdfs:label \"port values\" ;\n"
      "    rdfs:comment \"The values of the control input ports when the state was saved.\" .\n\n";
  text +=
      "fz:version\n    a rdf:Property ;\n    rdfs:label \"state version\" ;\n"
      "    rdfs:comment \"The layout of the stored state.\" .\n\n";
  const std::vector<PortGroup> groups = portGroups(table);
  for (size_t k = 0; k < groups.size(); ++k) {
    text += "fz:" + groups[k].symbol + "\n    a pg:Group ;\n    lv2:index " + std::to_string(k) +
            " ;\n    lv2:symbol " + turtleString(groups[k].symbol) + " ;\n    rdfs:label " +
            turtleString(groups[k].label) + " ;\n    lv2:name " + turtleString(groups[k].label) + " .\n\n";
  }
  text += plugInHeadText(kFullWords);
  text += "    lv2:port [\n";
  for (int32_t i = 0; i < table.count(); ++i) {
    text += parameterPortText(table, freshValues, i, {static_cast<uint32_t>(i)}) + "  ] , [\n";
  }
  for (size_t k = 0; k < std::size(drel::lv2::port::kFixedPorts); ++k) {
    text += fixedPortText(drel::lv2::port::kFixedPorts[k], drel::lv2::port::kFixedPorts[k].index);
    text += k + 1 < std::size(drel::lv2::port::kFixedPorts) ? "  ] , [\n" : "  ] .\n";
  }
  text += "\n" + plugInHeadText(kPerformWords) + performPortsText(table, freshValues);
  return text;
}

std::string presetsText(const ParameterTable& table, const std::vector<FactoryPreset>& presets) {
  std::string text = turtlePrefixes();
  text += uriRef(drel::lv2::uri::factoryBank) + "\n    a pset:Bank ;\n    rdfs:label \"Factory\" .\n";
  for (const FactoryPreset& preset : presets) {
    text += presetText(table, preset, kFullWords, preset.uri);
    text += presetText(table, preset, kPerformWords, performPresetUri(preset));
  }
  return text;
}

std::string portListText(const ParameterTable& table) {
  std::string text;
  for (int32_t i = 0; i < table.count(); ++i) {
    text += std::to_string(i) + " " + table.descriptor(i).id + " " + portKind(table, static_cast<uint32_t>(i)) + "\n";
  }
  for (const drel::lv2::port::FixedPort& port : drel::lv2::port::kFixedPorts) {
    text += std::to_string(port.index) + " " + port.symbol + " " + portKind(table, port.index) + "\n";
  }
  return text;
}

std::string performPortListText(const ParameterTable& table) {
  std::string text;
  for (uint32_t k = 0; k < drel::lv2::perform::kPorts.size(); ++k) {
    const drel::lv2::perform::PerformPort& port = drel::lv2::perform::kPorts[k];
    const bool parameter = port.fullPort < static_cast<uint32_t>(kParameterCount);
    const std::string symbol =
        parameter ? portSymbol(table, static_cast<int32_t>(port.fullPort), port.unit) : fixedPort(port.fullPort).symbol;
    text += std::to_string(k) + " " + symbol + " " + portKind(table, port.fullPort) + "\n";
  }
  return text;
}

}  // namespace fz::lv2ttl
