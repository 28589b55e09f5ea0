#include "tools/lv2-ttl/Turtle.h"

#include <cstdio>
#include <cstdlib>

#include "lv2/Uris.h"
#include "params/DecimalNumber.h"

namespace fz::lv2ttl {

namespace {

constexpr int kMostDecimals = 12;

}  // namespace

std::string turtleNumber(float value) {
  const ScopedCLocale decimalPoint;
  char text[64];
  for (int decimals = 1; decimals <= kMostDecimals; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

std::string turtleString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string base64(const uint8_t* bytes, size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const uint32_t b0 = bytes[i];
    const uint32_t b1 = i + 1 < size ? bytes[i + 1] : 0u;
    const uint32_t b2 = i + 2 < size ? bytes[i + 2] : 0u;
    const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
    text += kAlphabet[(group >> 18) & 63u];
    text += kAlphabet[(group >> 12) & 63u];
    text += i + 1 < size ? kAlphabet[(group >> 6) & 63u] : '=';
    text += i + 2 < size ? kAlphabet[group & 63u] : '=';
  }
  return text;
}

std::string turtlePrefixes() {
  return "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
         "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
         "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
         "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
         "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
         "@prefix mod: <http://moddevices.com/ns/mod#> .\n"
         "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
         "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
         "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
         "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
         "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
         "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
         "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
         "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
         "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
         "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
         "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n"
         "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
         "@prefix fz: <" FRIZZET_LV2_PREFIX "> .\n\n";
}

}  // namespace fz::lv2ttl
