#include "tools/frizzet-host/FrizzetIdentity.h"

#include "params/ParameterLayout.h"

namespace vst = drel::vst2;

namespace fz::tool {

bool isFrizzet(const vsthost::LoadedPlugin& plugin) {
  return plugin.uniqueId() == vst::fourCharCode('M', 'g', 'F', 'z') && plugin.numParams() == kParameterCount;
}

}  // namespace fz::tool
