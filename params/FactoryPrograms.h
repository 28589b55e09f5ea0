#pragma once
// The factory programs offered to the host: each starts from the table defaults and sets a tempo
// grid, a few step patterns and a handful of device settings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "params/ParameterLayout.h"

class ParameterTable;
namespace drel {
class Plugin;
}

// Writes the 64 steps of a device's pattern row from a text of '*' (event begins), '+' (event
// continues) and '-' (off); steps at or past the end of the text are off. An event that follows
// silence begins with Hold; one that follows another event begins with Start.
void setPattern(std::vector<float>& values, DeviceType device, std::string_view pattern);

// The plain default of every parameter in index order, with every pattern row off.
std::vector<float> defaultProgramValues(const ParameterTable& table);

// Appends a program with that name and those plain values to the plug-in's program list.
void addProgram(drel::Plugin& plugin, std::string name, std::vector<float> values);

// Appends the factory programs to the plug-in's program list; the parameter table must be built.
void buildFactoryPrograms(drel::Plugin& plugin);
