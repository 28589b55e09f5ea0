#pragma once
// The text files of the bundle Frizzet.lv2, written from the parameter table and the factory
// programs at build time, and the list of ports that a test compares with the one checked in.

#include <string>
#include <vector>

#include "params/ParameterTable.h"
#include "params/Program.h"

namespace fz::lv2ttl {

// One factory program as a preset: its port values come from the program, its state is the
// state chunk a new instance gives after selecting it. "Default" is the first program again, under
// the name hosts look for: what a fresh instance plays, its ports at their defaults.
struct FactoryPreset {
  std::string uri;
  drel::Program program;
  std::vector<uint8_t> chunk;
};

// The same preset for Frizzet Perform, its ports in Perform's units.
std::string performPresetUri(const FactoryPreset& preset);

std::string manifestText(const std::vector<FactoryPreset>& presets);
// freshValues: the plain values a fresh instance plays, the ports' defaults.
std::string pluginText(const ParameterTable& table, const std::vector<float>& freshValues);
std::string presetsText(const ParameterTable& table, const std::vector<FactoryPreset>& presets);
// "INDEX SYMBOL KIND" per port, in index order: of the full edition and of Frizzet Perform.
std::string portListText(const ParameterTable& table);
std::string performPortListText(const ParameterTable& table);

}  // namespace fz::lv2ttl
