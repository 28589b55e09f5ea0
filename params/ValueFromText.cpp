#include "params/ValueFromText.h"

#include <cmath>
#include <limits>

#include "math/Pow.h"
#include "params/DecimalNumber.h"
#include "params/ShownQuantity.h"

namespace fz {

namespace {

constexpr int kSearchSteps = 64;             // halvings of the plain range, more than a float has bits
constexpr float kLongestNamedRange = 64.0f;  // of whole numbers whose value texts may be names

// The number a value text shows in the unit it shows it in, or nothing for another text.
std::optional<double> shownNumber(const DisplayOfPlain& display, float plain, ShownUnit unit) {
  const std::optional<std::string> text = display(plain);
  if (!text) return std::nullopt;
  const std::optional<ShownQuantity> shown = readShownQuantity(*text);
  if (!shown || shown->unit != unit) return std::nullopt;
  return shown->number;
}

// The number to find in the unit the parameter shows: the typed one, or a level in dB as the
// percentage of unity gain that a gain parameter shows.
std::optional<ShownQuantity> wantedQuantity(const Parameter& parameter, ShownQuantity typed, ShownUnit shownUnit) {
  if (typed.unit == shownUnit) return typed;
  if (parameter.gain && typed.unit == ShownUnit::Decibels && shownUnit == ShownUnit::Percent) {
    return ShownQuantity{100.0 * fz::math::pow(10.0, typed.number / 20.0), ShownUnit::Percent};
  }
  return std::nullopt;
}

// The values a parameter shows as numbers in one unit, which grow or shrink steadily over its range.
class ShownRange {
 public:
  ShownRange(const Parameter& described, const DisplayOfPlain& shownText, ShownUnit shownUnit)
      : parameter(described), display(shownText), unit(shownUnit) {}

  // The plain value whose text shows the number nearest to wanted: the middle of the values that
  // show it, or the end of the range where they reach it.
  std::optional<float> nearest(double wanted) {
    const std::optional<double> atMin = shownNumber(display, parameter.min, unit);
    const std::optional<double> atMax = shownNumber(display, parameter.max, unit);
    if (!atMin || !atMax) return std::nullopt;
    rising = *atMax >= *atMin;
    const std::optional<float> reaching = firstValue([&](double n) { return beyondOrAt(n, wanted); });
    if (!reaching) return parameter.max;
    std::optional<double> number = shownNumber(display, *reaching, unit);
    if (*reaching > parameter.min) {
      const std::optional<double> before = shownNumber(display, previousValue, unit);
      if (before && number && std::fabs(wanted - *before) < std::fabs(*number - wanted)) number = before;
    }
    if (!number) return std::nullopt;
    const double shown = *number;
    const std::optional<float> start = firstValue([&](double n) { return beyondOrAt(n, shown); });
    const std::optional<float> end = firstValue([&](double n) { return n != shown && beyondOrAt(n, shown); });
    if (failed || !start) return std::nullopt;
    if (*start <= parameter.min) return parameter.min;
    if (!end) return parameter.max;
    return *start + (*end - *start) * 0.5f;
  }

 private:
  bool beyondOrAt(double number, double mark) const { return rising ? number >= mark : number <= mark; }

  // The first plain value whose shown number passes the test, which a value holds from some point
  // on; nothing when none does. previousValue is left at the last value below that fails it.
  template <typename Test>
  std::optional<float> firstValue(Test test) {
    float low = parameter.min;
    float high = parameter.max;
    const std::optional<double> atLow = shownNumber(display, low, unit);
    const std::optional<double> atHigh = shownNumber(display, high, unit);
    if (!atLow || !atHigh) return fail();
    if (test(*atLow)) return low;
    if (!test(*atHigh)) return std::nullopt;
    for (int step = 0; step < kSearchSteps; ++step) {
      const float middle = low + (high - low) * 0.5f;
      if (middle <= low || middle >= high) break;
      const std::optional<double> number = shownNumber(display, middle, unit);
      if (!number) return fail();
      (test(*number) ? high : low) = middle;
    }
    previousValue = low;
    return high;
  }

  std::optional<float> fail() {
    failed = true;
    return std::nullopt;
  }

  const Parameter& parameter;
  const DisplayOfPlain& display;
  ShownUnit unit;
  bool rising = true;
  bool failed = false;
  float previousValue = 0.0f;
};

// The whole number whose value text is exactly the text ("Start", "Hold" on a step), looked for
// only over a short range of whole numbers.
std::optional<float> namedWholeNumber(const Parameter& parameter, std::string_view text,
                                      const DisplayOfPlain& display) {
  if (parameter.kind != ParameterKind::Integer || !(parameter.max - parameter.min <= kLongestNamedRange)) {
    return std::nullopt;
  }
  for (float value = parameter.min; value <= parameter.max; value += 1.0f) {
    const std::optional<std::string> shown = display(value);
    if (shown && *shown == text) return value;
  }
  return std::nullopt;
}

std::optional<float> plainNumber(std::string_view text) {
  double number = 0.0;
  if (readDecimal(text, number) == 0) return std::nullopt;
  if (std::fabs(number) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(number);
}

}  // namespace

std::optional<float> plainValueFromText(const Parameter& parameter, std::string_view text,
                                        const DisplayOfPlain& display) {
  if (parameter.kind == ParameterKind::Choice) {
    for (size_t k = 0; k < parameter.choices.size(); ++k) {
      if (parameter.choices[k] == text) return static_cast<float>(k);
    }
    return std::nullopt;
  }
  if (parameter.kind == ParameterKind::Toggle && (text == "On" || text == "Off")) return text == "On" ? 1.0f : 0.0f;
  const std::optional<ShownQuantity> typed = readShownQuantity(text);
  if (!typed || typed->unit == ShownUnit::None) {
    const std::optional<float> number = plainNumber(text);
    return number ? number : namedWholeNumber(parameter, text, display);
  }
  if (!std::isfinite(typed->number)) return std::nullopt;
  const std::optional<std::string> shownText = display(parameter.min);
  const std::optional<ShownQuantity> shown = shownText ? readShownQuantity(*shownText) : std::nullopt;
  if (!shown) return std::nullopt;
  const std::optional<ShownQuantity> wanted = wantedQuantity(parameter, *typed, shown->unit);
  if (!wanted) return std::nullopt;
  return ShownRange(parameter, display, wanted->unit).nearest(wanted->number);
}

}  // namespace fz
