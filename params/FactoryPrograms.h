#pragma once
// The factory programs offered to the host: each starts from the table defaults and sets a tempo
// grid, a few step patterns and a handful of device settings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "params/ParameterLayout.h"

#include "params/Program.h"

namespace fz {

class ParameterTable;

// Writes the 64 steps of a device's pattern row from a text of '*' (event begins), '+' (event
// continues) and '-' (off); steps at or past the end of the text are off. An event that follows
// silence begins with Hold; one that follows another event begins with Start.
void setPattern(std::vector<float>& values, DeviceType device, std::string_view pattern);

// The plain default of every parameter in index order, with every pattern row off.
std::vector<float> defaultProgramValues(const ParameterTable& table);

// The factory programs, for a built parameter table.
std::vector<drel::Program> buildFactoryPrograms(const ParameterTable& table);

}  // namespace fz
