#pragma once
// The short name hosts with small displays show for a parameter, for every format alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fz {

// Hosts that show a parameter's name on a small display cut it here; longer names get a short one.
constexpr size_t kLongestShortName = 16;

// A device's own name leads its parameters' names ("Retrigger Start Speed"); where that makes a
// name too long for small displays, its tag stands for it ("RTRG Start Speed"). None where the
// name is short enough or no such rule applies.
std::optional<std::string> shortParameterName(const std::string& name, int32_t index);

}  // namespace fz
