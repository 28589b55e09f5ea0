#include "tools/frizzet-host/ValueFromDisplay.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "tools/frizzet-host/HostedPlugin.h"
#include "tools/frizzet-host/ParameterLookup.h"

namespace fz::tool {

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
  DisplayProbe(HostedPlugin& loaded, int32_t parameter)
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
  HostedPlugin& plugin;
  int32_t index;
  float before;
};

std::optional<float> byText(DisplayProbe& probe, const std::string& wanted) {
  const std::string label = probe.label();
  for (int k = 0; k <= kScanPoints; ++k) {
    const float v = static_cast<float>(k) / kScanPoints;
    const std::string shown = probe.display(v);
    if (editDistance(shown, wanted) == 0 || (!label.empty() && editDistance(shown + " " + label, wanted) == 0))
      return v;
  }
  return std::nullopt;
}

// Bisection between two values whose displays enclose the target.
float bisect(DisplayProbe& probe, float lo, float hi, double target) {
  const bool rising = leadingNumber(probe.display(hi)).value_or(0.0) >= leadingNumber(probe.display(lo)).value_or(0.0);
  for (int i = 0; i < kBisections; ++i) {
    const float middle = 0.5f * (lo + hi);
    const std::optional<double> shown = leadingNumber(probe.display(middle));
    if (!shown) break;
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

// The first pair of neighbouring scan points whose displays are numbers enclosing the target.
// Ends that show no number ("-inf dB", "off") are passed over.
std::optional<float> byNumber(DisplayProbe& probe, double target) {
  std::optional<double> previous;
  for (int k = 0; k <= kScanPoints; ++k) {
    const std::optional<double> shown = leadingNumber(probe.display(static_cast<float>(k) / kScanPoints));
    if (shown && previous && target >= std::fmin(*previous, *shown) && target <= std::fmax(*previous, *shown))
      return bisect(probe, static_cast<float>(k - 1) / kScanPoints, static_cast<float>(k) / kScanPoints, target);
    previous = shown;
  }
  return std::nullopt;
}

// How near a value text comes to a typed text: in the same form (the same name, or a number with
// the same unit after it, case and spaces aside), and then how far its number is.
struct Nearness {
  bool sameForm = false;
  double distance = INFINITY;

  bool nearerThan(const Nearness& other) const { return sameForm && (!other.sameForm || distance < other.distance); }
};

// The text after the leading number (or the whole text without one) in lower case, no spaces.
std::string formOf(const std::string& text) {
  const std::string clean = trimmed(text);
  char* end = nullptr;
  std::strtod(clean.c_str(), &end);
  std::string form;
  for (const char* c = end; *c != '\0'; ++c) {
    if (*c != ' ' && *c != '\t') form += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return form;
}

Nearness nearness(const std::string& shown, const std::string& typed) {
  if (formOf(shown) != formOf(typed)) return {};
  const std::optional<double> typedNumber = leadingNumber(typed);
  const std::optional<double> shownNumber = leadingNumber(shown);
  if (!typedNumber || !shownNumber) return {.sameForm = !typedNumber && !shownNumber, .distance = 0.0};
  return {.sameForm = true, .distance = std::fabs(*shownNumber - *typedNumber)};
}

// The nearer of the text alone and the text with the parameter's label after it.
Nearness shownNearness(DisplayProbe& probe, float v, const std::string& typed) {
  const std::string shown = probe.display(v);
  const Nearness alone = nearness(shown, typed);
  const std::string label = probe.label();
  if (label.empty()) return alone;
  const Nearness labelled = nearness(shown + " " + label, typed);
  return labelled.nearerThan(alone) ? labelled : alone;
}

}  // namespace

std::optional<float> nearerForDisplay(HostedPlugin& plugin, int32_t index, const std::string& text, float accepted) {
  const std::optional<float> found = normalizedForDisplay(plugin, index, text);
  if (!found) return std::nullopt;
  DisplayProbe probe(plugin, index);
  const std::string typed = trimmed(text);
  if (!shownNearness(probe, *found, typed).nearerThan(shownNearness(probe, accepted, typed))) return std::nullopt;
  return found;
}

std::optional<float> normalizedForDisplay(HostedPlugin& plugin, int32_t index, const std::string& text) {
  DisplayProbe probe(plugin, index);
  const std::string wanted = trimmed(text);
  if (const std::optional<float> found = byText(probe, wanted)) return found;
  const std::optional<double> number = leadingNumber(wanted);
  if (!number) return std::nullopt;
  const std::optional<float> found = byNumber(probe, *number);
  // A number typed with a unit is found only where the display shows that unit ("150 Hz" is no
  // volume), so that the caller can refuse it.
  if (found && !formOf(wanted).empty() && !shownNearness(probe, *found, wanted).sameForm) return std::nullopt;
  return found;
}

}  // namespace fz::tool
