#include "tools/frizzet-host/ValueFromDisplay.h"

#include <cmath>
#include <cstdlib>

#include "tools/frizzet-host/ParameterLookup.h"
#include "tools/vsthost/VstHost.h"

namespace tool {

namespace {

constexpr int kScanPoints = 256;
constexpr int kBisections = 40;

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<double> leadingNumber(const std::string& text) {
  const std::string clean = trimmed(text);
  char* end = nullptr;
  const double value = std::strtod(clean.c_str(), &end);
  if (end == clean.c_str() || !std::isfinite(value)) return std::nullopt;
  return value;
}

class DisplayProbe {
public:
  DisplayProbe(vsthost::LoadedPlugin& loaded, int32_t parameter)
      : plugin(loaded), index(parameter), before(loaded.getParameter(parameter)) {}
  ~DisplayProbe() { plugin.setParameter(index, before); }
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

  std::string display(float v) {
    plugin.setParameter(index, v);
    return trimmed(plugin.parameterDisplay(index));
  }
  std::string label() { return trimmed(plugin.parameterLabel(index)); }

private:
  vsthost::LoadedPlugin& plugin;
  int32_t index;
  float before;
};

std::optional<float> byText(DisplayProbe& probe, const std::string& wanted) {
  const std::string label = probe.label();
  for (int k = 0; k <= kScanPoints; ++k) {
    const float v = static_cast<float>(k) / kScanPoints;
    const std::string shown = probe.display(v);
    if (editDistance(shown, wanted) == 0 || (!label.empty() && editDistance(shown + " " + label, wanted) == 0)) return v;
  }
  return std::nullopt;
}

std::optional<float> byNumber(DisplayProbe& probe, double target) {
  const std::optional<double> low = leadingNumber(probe.display(0.0f));
  const std::optional<double> high = leadingNumber(probe.display(1.0f));
  if (!low || !high || target < std::fmin(*low, *high) || target > std::fmax(*low, *high)) return std::nullopt;
  const bool rising = *high >= *low;
  float lo = 0.0f, hi = 1.0f;
  for (int i = 0; i < kBisections; ++i) {
    const float middle = 0.5f * (lo + hi);
    const std::optional<double> shown = leadingNumber(probe.display(middle));
    if (!shown) return std::nullopt;
    if ((*shown < target) == rising) {
      lo = middle;
    } else {
      hi = middle;
    }
  }
  const double atLow = leadingNumber(probe.display(lo)).value_or(INFINITY);
  const double atHigh = leadingNumber(probe.display(hi)).value_or(INFINITY);
  return std::fabs(atLow - target) < std::fabs(atHigh - target) ? lo : hi;
}

}  // namespace

std::optional<float> normalizedForDisplay(vsthost::LoadedPlugin& plugin, int32_t index, const std::string& text) {
  DisplayProbe probe(plugin, index);
  const std::string wanted = trimmed(text);
  if (const std::optional<float> found = byText(probe, wanted)) return found;
  if (const std::optional<double> number = leadingNumber(wanted)) return byNumber(probe, *number);
  return std::nullopt;
}

}  // namespace tool
