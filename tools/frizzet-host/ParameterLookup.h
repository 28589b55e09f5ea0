#pragma once
// Finds a plug-in parameter from what a user types: its index, its name (any case) or its id
// (Frizzet's parameter id, an LV2 port's symbol).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

class ParameterLookup {
 public:
  // Reads the names and ids from the plug-in.
  explicit ParameterLookup(HostedPlugin& plugin);

  // The index for a key; throws BadInput naming the nearest ids or names when nothing matches,
  // or the candidates when a name is shared by several parameters.
  int32_t find(const std::string& key) const;

  const std::string& name(int32_t index) const { return names[static_cast<size_t>(index)]; }

 private:
  std::vector<std::string> names;
  std::vector<std::string> ids;  // empty for plug-ins without ids
};

// The Levenshtein distance of two texts, compared without regard to ASCII case.
size_t editDistance(const std::string& a, const std::string& b);

}  // namespace fz::tool
