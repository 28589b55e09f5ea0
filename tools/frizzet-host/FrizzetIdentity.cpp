#include "tools/frizzet-host/FrizzetIdentity.h"

#include "params/ParameterLayout.h"

namespace tool {

bool isFrizzet(const vsthost::LoadedPlugin& plugin) {
  return plugin.uniqueId() == vst::fourCharCode('M', 'g', 'F', 'z') && plugin.numParams() == kParameterCount;
}

}  // namespace tool
