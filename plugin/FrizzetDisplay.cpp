// Frizzet's value texts: the display reads the library only once the worker has published it,
// and a copy of the current name.

#include "params/ValueDisplay.h"
#include "plugin/Frizzet.h"

namespace fz {

bool Frizzet::getParameterDisplay(int32_t index, char* text, float plain) {
  if (text == nullptr || !parameters.contains(index)) {
    return false;
  }
  const std::string loadedName = index == param::loaded ? copyCurrentName() : std::string();
  const DisplaySources sources{parameters, scannedLibrary(), loadedName};
  const std::optional<std::string> display = parameterDisplayText(index, plain, sources);
  if (!display) {
    return false;
  }
  drel::writeDisplayText(text, *display);
  return true;
}

}  // namespace fz
