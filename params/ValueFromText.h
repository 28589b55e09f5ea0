#pragma once
// A value text read back into a plain value, the same way for every format: a choice by its exact
// name, a switch by "On" or "Off", a whole number by a name it shows ("Hold"); a number in a unit
// the parameter's value text shows ("50%", "632 Hz", "1/8", "L 30") as the value whose text shows
// the nearest number; any other number as the plain value itself.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "params/Parameter.h"

namespace fz {

// The value text the parameter shows for a plain value, or nothing when it shows its generic text.
using DisplayOfPlain = std::function<std::optional<std::string>(float plain)>;

// The plain value the text names; nothing for a text that names none, or that gives a unit the
// parameter does not show. A number is taken only when it is finite once narrowed to float, so
// "nan", "inf" and values beyond the float range never reach a value cell; it is read with a
// decimal point whatever locale the host has set. A gain parameter reads a level in dB as well.
std::optional<float> plainValueFromText(const Parameter& parameter, std::string_view text,
                                        const DisplayOfPlain& display);

}  // namespace fz
