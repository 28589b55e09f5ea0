#include "tools/frizzet-host/Lv2PresetBundle.h"

#include <serd/serd.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "lv2/PerformPorts.h"
#include "lv2/Uris.h"
#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "tools/frizzet-host/ToolError.h"
#include "tools/lv2-ttl/PortDescription.h"
#include "tools/lv2-ttl/Turtle.h"

namespace fz::tool {

namespace {

constexpr const char* kLv2 = "http://lv2plug.in/ns/lv2core#";
constexpr const char* kPset = "http://lv2plug.in/ns/ext/presets#";
constexpr const char* kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr const char* kRdfs = "http://www.w3.org/2000/01/rdf-schema#";
constexpr const char* kState = "http://lv2plug.in/ns/ext/state#";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema#";
const std::string kXsdDecimal = std::string(kXsd) + "decimal";
const std::string kXsdInt = std::string(kXsd) + "int";
const std::string kXsdBase64 = std::string(kXsd) + "base64Binary";

// Turtle text built statement by statement through serd.
class TurtleText {
 public:
  TurtleText() : env(serd_env_new(nullptr), serd_env_free) {
    for (const auto& [name, uri] :
         {std::pair{"lv2", kLv2}, std::pair{"pset", kPset}, std::pair{"rdf", kRdf}, std::pair{"rdfs", kRdfs},
          std::pair{"state", kState}, std::pair{"xsd", kXsd}, std::pair{"fz", FRIZZET_LV2_PREFIX}}) {
      serd_env_set_prefix_from_strings(env.get(), bytes(name), bytes(uri));
    }
    writer.reset(serd_writer_new(SERD_TURTLE, static_cast<SerdStyle>(SERD_STYLE_ABBREVIATED | SERD_STYLE_CURIED),
                                 env.get(), nullptr, &TurtleText::append, &text));
    serd_env_foreach(env.get(), reinterpret_cast<SerdPrefixSink>(serd_writer_set_prefix), writer.get());
  }

  // subject predicate <object>.
  void uri(const std::string& subject, const std::string& predicate, const std::string& object) {
    write(0, uriNode(subject), uriNode(predicate), uriNode(object), nullptr);
  }
  // subject predicate "value", a string.
  void plainLiteral(const std::string& subject, const std::string& predicate, const std::string& value) {
    write(0, uriNode(subject), uriNode(predicate), literalNode(value), nullptr);
  }
  // subject predicate [ ... ]: the statements of `inner`, about the blank node it is handed.
  void blank(const std::string& subject, const std::string& predicate,
             const std::function<void(const SerdNode& node)>& inner) {
    const std::string id = "b" + std::to_string(++blanks);
    const SerdNode node = serd_node_from_string(SERD_BLANK, bytes(id.c_str()));
    write(SERD_ANON_O_BEGIN, uriNode(subject), uriNode(predicate), node, nullptr);
    inner(node);
    serd_writer_end_anon(writer.get(), &node);
  }
  // A statement about a blank node, inside blank(): a literal of the datatype, or a string.
  void inBlank(const SerdNode& node, const std::string& predicate, const std::string& value,
               const std::string& datatype) {
    const SerdNode type = uriNode(datatype);
    write(SERD_ANON_CONT, node, uriNode(predicate), literalNode(value), &type);
  }
  void inBlankString(const SerdNode& node, const std::string& predicate, const std::string& value) {
    write(SERD_ANON_CONT, node, uriNode(predicate), literalNode(value), nullptr);
  }
  std::string finish() {
    serd_writer_finish(writer.get());
    return text;
  }

 private:
  static const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
  static SerdNode uriNode(const std::string& uri) { return serd_node_from_string(SERD_URI, bytes(uri.c_str())); }
  static SerdNode literalNode(const std::string& value) {
    return serd_node_from_string(SERD_LITERAL, bytes(value.c_str()));
  }
  static size_t append(const void* data, size_t size, void* stream) {
    static_cast<std::string*>(stream)->append(static_cast<const char*>(data), size);
    return size;
  }
  void write(SerdStatementFlags flags, const SerdNode& subject, const SerdNode& predicate, const SerdNode& object,
             const SerdNode* datatype) {
    if (serd_writer_write_statement(writer.get(), flags, nullptr, &subject, &predicate, &object, datatype, nullptr) !=
        SERD_SUCCESS)
      throw Failure("cannot write the Turtle text of the presets");
  }

  std::string text;
  std::unique_ptr<SerdEnv, decltype(&serd_env_free)> env;
  std::unique_ptr<SerdWriter, decltype(&serd_writer_free)> writer{nullptr, serd_writer_free};
  int blanks = 0;
};

// The plug-ins of the bundle and the ports a preset of each sets.
struct PresetTarget {
  const char* plugin;
  std::string uriPrefix;
  bool perform;
};

const PresetTarget kTargets[] = {
    {drel::lv2::uri::plugin, std::string(drel::lv2::uri::plugin) + ":library:", false},
    {drel::lv2::uri::performPlugin, std::string(drel::lv2::uri::performPlugin) + ":library:", true},
};

// A URI part per bank, from its name; a second bank of the same name (a .skbnk and a .skprg
// file) gets "~2" after it, and so on.
std::vector<std::string> bankParts(const std::vector<std::string>& banks) {
  std::vector<std::string> parts;
  std::map<std::string, int> uses;
  for (const std::string& bank : banks) {
    const std::string part = uriPart(bank);
    const int use = ++uses[part];
    parts.push_back(use == 1 ? part : part + "~" + std::to_string(use));
  }
  return parts;
}

std::string presetUri(const PresetTarget& target, const std::string& bankPart, int32_t program) {
  return target.uriPrefix + bankPart + ":" + std::to_string(program);
}

std::string bankUri(const std::string& bankPart) {
  return std::string(drel::lv2::uri::plugin) + ":library:bank:" + bankPart;
}

void writePreset(TurtleText& turtle, const ParameterTable& table, const PresetTarget& target, const std::string& uri,
                 const std::string& bank, const LibraryPreset& preset) {
  turtle.uri(uri, std::string(kRdf) + "type", std::string(kPset) + "Preset");
  turtle.uri(uri, std::string(kLv2) + "appliesTo", target.plugin);
  turtle.plainLiteral(uri, std::string(kRdfs) + "label", turtleSafeText(preset.name));
  turtle.uri(uri, std::string(kPset) + "bank", bank);
  const size_t places = target.perform ? drel::lv2::perform::kPorts.size() : static_cast<size_t>(table.count());
  for (size_t k = 0; k < places; ++k) {
    const drel::lv2::perform::PerformPort port =
        target.perform ? drel::lv2::perform::kPorts[k]
                       : drel::lv2::perform::PerformPort{static_cast<uint32_t>(k), drel::lv2::perform::PortUnit::Plain};
    const auto i = static_cast<int32_t>(port.fullPort);
    if (i >= table.count()) continue;
    const Parameter& parameter = table.descriptor(i);
    // The ports a preset sets: the parameters the host writes, without the triggers.
    if (parameter.output || parameter.momentary) continue;
    const float value = drel::lv2::perform::portValue(port.unit, preset.plain[static_cast<size_t>(i)]);
    turtle.blank(uri, std::string(kLv2) + "port", [&](const SerdNode& node) {
      turtle.inBlankString(node, std::string(kLv2) + "symbol", lv2ttl::portSymbol(table, i, port.unit));
      turtle.inBlank(node, std::string(kPset) + "value", lv2ttl::turtleNumber(value), kXsdDecimal);
    });
  }
  turtle.blank(uri, std::string(kState) + "state", [&](const SerdNode& node) {
    turtle.inBlank(node, drel::lv2::uri::stateVersion, std::to_string(kLv2StateVersion), kXsdInt);
    turtle.inBlank(node, drel::lv2::uri::chunk, lv2ttl::base64(preset.chunk.data(), preset.chunk.size()), kXsdBase64);
  });
}

}  // namespace

std::string turtleSafeText(const std::string& text) {
  static const std::string replacement = "\xEF\xBF\xBD";
  std::string safe;
  for (size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    // The length of the character a lead byte starts, the smallest code it may stand for, and
    // the bits of the code it holds; 0 for a byte that starts none.
    size_t length = 0;
    uint32_t least = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, least = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, least = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, least = 0x10000, code = lead & 0x07;
    }
    bool valid = length != 0 && k + length <= text.size();
    for (size_t n = 1; valid && n < length; ++n) {
      const auto next = static_cast<unsigned char>(text[k + n]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    const bool control = (code < 0x20 || code == 0x7F) && code != '\t' && code != '\n' && code != '\r';
    if (!valid || control) {
      safe += replacement;
      ++k;
      continue;
    }
    safe.append(text, k, length);
    k += length;
  }
  return safe;
}

std::string uriPart(const std::string& text) {
  std::string part;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) && byte < 0x80) {
      part += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      part += escaped;
    }
  }
  return part;
}

Lv2PresetFiles lv2PresetFiles(const LibraryPresets& library) {
  ParameterTable table;
  buildParameterTable(table);
  const std::vector<std::string> parts = bankParts(library.banks);
  TurtleText manifest;
  TurtleText presets;
  for (size_t k = 0; k < library.banks.size(); ++k) {
    const std::string uri = bankUri(parts[k]);
    presets.uri(uri, std::string(kRdf) + "type", std::string(kPset) + "Bank");
    presets.plainLiteral(uri, std::string(kRdfs) + "label", turtleSafeText(library.banks[k]));
  }
  for (const LibraryPreset& preset : library.presets) {
    const std::string& part = parts.at(preset.bank);
    for (const PresetTarget& target : kTargets) {
      const std::string uri = presetUri(target, part, preset.program);
      manifest.uri(uri, std::string(kRdf) + "type", std::string(kPset) + "Preset");
      manifest.uri(uri, std::string(kLv2) + "appliesTo", target.plugin);
      manifest.uri(uri, std::string(kRdfs) + "seeAlso", kLibraryPresetsFile);
      writePreset(presets, table, target, uri, bankUri(part), preset);
    }
  }
  return {manifest.finish(), presets.finish()};
}

}  // namespace fz::tool
