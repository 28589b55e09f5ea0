#include "params/ValueFromText.h"

#include <cmath>
#include <limits>

#include "params/DecimalNumber.h"

std::optional<float> plainValueFromText(const Parameter& parameter, std::string_view text) {
  if (parameter.kind == ParameterKind::Choice) {
    for (size_t k = 0; k < parameter.choices.size(); ++k) {
      if (parameter.choices[k] == text) return static_cast<float>(k);
    }
    return std::nullopt;
  }
  double number = 0.0;
  if (readDecimal(text, number) == 0) return std::nullopt;
  if (std::fabs(number) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(number);
}
