#pragma once
// The URIs of the LV2 edition: the plug-ins, its state keys, its port groups and its presets.

#define FRIZZET_LV2_URI "urn:mossglade:frizzet"
#define FRIZZET_LV2_PREFIX FRIZZET_LV2_URI "#"

namespace drel::lv2::uri {

constexpr const char* plugin = FRIZZET_LV2_URI;
// Frizzet Perform: the same sound and state behind a few ports in real units.
constexpr const char* performPlugin = FRIZZET_LV2_URI ":perform";
constexpr const char* performPresetPrefix = FRIZZET_LV2_URI ":perform:preset:";
// The state: the state chunk of the VST 2 edition, byte for byte, and the port values last seen.
constexpr const char* chunk = FRIZZET_LV2_PREFIX "chunk";
constexpr const char* portValues = FRIZZET_LV2_PREFIX "ports";
constexpr const char* stateVersion = FRIZZET_LV2_PREFIX "version";
constexpr const char* presetPrefix = FRIZZET_LV2_URI ":preset:";
constexpr const char* factoryBank = FRIZZET_LV2_URI ":bank:factory";

}  // namespace drel::lv2::uri

// The layout of what the state stores; a restore accepts this version and below.
constexpr int32_t kLv2StateVersion = 1;
