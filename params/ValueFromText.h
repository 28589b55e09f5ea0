#pragma once
// A value text read back into a plain value, the same way for every format: a choice by its exact
// name, any other parameter by a decimal number.

#include <optional>
#include <string_view>

#include "params/Parameter.h"

// The plain value the text names; nothing for a text that names none. A number is taken only when
// it is finite once narrowed to float, so "nan", "inf" and values beyond the float range never
// reach a value cell; it is read with a decimal point whatever locale the host has set.
std::optional<float> plainValueFromText(const Parameter& parameter, std::string_view text);
