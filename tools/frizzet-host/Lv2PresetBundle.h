#pragma once
// The library's programs as an LV2 bundle of presets for both plug-ins of Frizzet.lv2: each
// program a pset:Preset of the full edition and one of Frizzet Perform, with its port values in
// that plug-in's units and its state, one pset:Bank per library bank. The files are written
// through Debian's serd, which quotes and escapes every name as Turtle needs.

#include <string>

#include "tools/frizzet-host/LibraryPresets.h"

namespace fz::tool {

struct Lv2PresetFiles {
  std::string manifest;  // manifest.ttl: every preset, the plug-in it applies to, where it is
  std::string presets;   // the presets file named by kLibraryPresetsFile
};

constexpr const char* kLibraryPresetsFile = "library.ttl";

Lv2PresetFiles lv2PresetFiles(const LibraryPresets& library);

// A name as valid UTF-8, every byte that is no part of a UTF-8 character replaced by U+FFFD and
// every control character but tab and line breaks too, as Turtle literals must be.
std::string turtleSafeText(const std::string& text);
// The text with every byte but ASCII letters and digits written as %XX, for a URI.
std::string uriPart(const std::string& text);

}  // namespace fz::tool
