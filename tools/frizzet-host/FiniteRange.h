#pragma once
// The check of every decimal option of the command line: a finite number within a range, the
// range named in the message. CLI11's own Range lets "nan" through, since every comparison with
// it is false.

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fz::tool {

inline std::string rangeBoundText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value == std::floor(value) && std::fabs(value) < 1e15 ? "%.0f" : "%g", value);
  return text;
}

inline CLI::Validator finiteRange(double low, double high) {
  const std::string range = "a number from " + rangeBoundText(low) + " to " + rangeBoundText(high);
  return CLI::Validator(
      [low, high, range](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        const bool whole = !text.empty() && end == text.c_str() + text.size();
        if (whole && std::isfinite(value) && value >= low && value <= high) return {};
        return "must be " + range + ", not " + text;
      },
      "FINITE in [" + rangeBoundText(low) + ", " + rangeBoundText(high) + "]");
}

// The same, or the one word given (such as "auto").
inline CLI::Validator finiteRangeOr(double low, double high, const std::string& word) {
  const CLI::Validator range = finiteRange(low, high);
  return CLI::Validator(
      [range, word](std::string& text) -> std::string {
        if (text == word) return {};
        const std::string problem = range(text);
        return problem.empty() ? problem : problem.substr(0, problem.rfind(", not ")) + " or " + word + ", not " + text;
      },
      range.get_description() + " or " + word);
}

}  // namespace fz::tool
