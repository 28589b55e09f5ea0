#include "params/ShownQuantity.h"

#include <cctype>
#include <string>

#include "params/DecimalNumber.h"

namespace fz {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A decimal number that is the whole of text (white space around it aside).
std::optional<double> wholeNumber(std::string_view text) {
  double number = 0.0;
  const size_t length = readDecimal(text, number);
  if (length == 0 || !trimmed(text.substr(length)).empty()) return std::nullopt;
  return number;
}

// A unit after a number, with the factor to its base; nothing for text that is no unit.
struct UnitWord {
  const char* word;
  ShownUnit unit;
  double factor;
};
constexpr UnitWord kUnitWords[] = {
    {"", ShownUnit::None, 1.0},        {"%", ShownUnit::Percent, 1.0},    {"hz", ShownUnit::Hertz, 1.0},
    {"khz", ShownUnit::Hertz, 1000.0}, {"ms", ShownUnit::Seconds, 0.001}, {"s", ShownUnit::Seconds, 1.0},
    {"db", ShownUnit::Decibels, 1.0},  {"deg", ShownUnit::Degrees, 1.0},  {"bit", ShownUnit::Bits, 1.0},
    {"bits", ShownUnit::Bits, 1.0},    {"step", ShownUnit::Steps, 1.0},   {"steps", ShownUnit::Steps, 1.0},
    {"bar", ShownUnit::Bars, 1.0},     {"bars", ShownUnit::Bars, 1.0},    {"bart", ShownUnit::Bars, 1.0},
    {"barst", ShownUnit::Bars, 1.0},   {"bar.", ShownUnit::Bars, 1.0},    {"bars.", ShownUnit::Bars, 1.0},
};

// "C", "L30", "R 30".
std::optional<ShownQuantity> panPosition(std::string_view text) {
  if (text == "C" || text == "c") return ShownQuantity{0.0, ShownUnit::Pan};
  if (text.size() < 2) return std::nullopt;
  const char side = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  if (side != 'L' && side != 'R') return std::nullopt;
  const std::string_view rest = text.substr(1);
  if (rest.front() == '+' || rest.front() == '-') return std::nullopt;
  const std::optional<double> position = wholeNumber(rest);
  if (!position) return std::nullopt;
  return ShownQuantity{side == 'L' ? -*position : *position, ShownUnit::Pan};
}

// "1/8", "1/8T", "1/8." and the free "1/2.0": a fraction of a bar (the timing marks aside).
std::optional<ShownQuantity> barFraction(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view denominator = text.substr(slash + 1);
  if (!denominator.empty() && (denominator.back() == 'T' || denominator.back() == 't')) denominator.remove_suffix(1);
  const std::optional<double> above = wholeNumber(text.substr(0, slash));
  const std::optional<double> below = wholeNumber(denominator);
  if (!above || !below || !(*below > 0.0)) return std::nullopt;
  return ShownQuantity{*above / *below, ShownUnit::Bars};
}

}  // namespace

std::optional<ShownQuantity> readShownQuantity(std::string_view text) {
  text = trimmed(text);
  if (std::optional<ShownQuantity> pan = panPosition(text)) return pan;
  if (std::optional<ShownQuantity> fraction = barFraction(text)) return fraction;
  double number = 0.0;
  const size_t length = readDecimal(text, number);
  if (length == 0) return std::nullopt;
  const std::string word = lowered(trimmed(text.substr(length)));
  for (const UnitWord& unit : kUnitWords) {
    if (word == unit.word) return ShownQuantity{number * unit.factor, unit.unit};
  }
  return std::nullopt;
}

}  // namespace fz
