#include "params/Parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "math/Log.h"
#include "math/Pow.h"
#include "params/DecimalNumber.h"

namespace fz {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

bool usesLogMapping(const Parameter& p) {
  return p.kind == ParameterKind::Continuous && p.logarithmic && p.min > 0.0f && p.max > 0.0f;
}

int32_t choiceCount(const Parameter& p) { return static_cast<int32_t>(p.choices.size()); }

// A printed value that rounds to zero reads without its minus sign.
void dropNegativeZero(char* text) {
  if (text[0] != '-') return;
  for (const char* c = text + 1; *c != '\0'; ++c) {
    if (*c != '0' && *c != '.') return;
  }
  std::memmove(text, text + 1, std::strlen(text));
}

}  // namespace

float Parameter::toNormalized(float x) const {
  if (kind == ParameterKind::Choice) {
    const int32_t n = choiceCount(*this);
    if (n < 2) return 0.0f;
    return clamp01(x / static_cast<float>(n - 1));
  }
  if (kind == ParameterKind::Toggle) return x >= 0.5f ? 1.0f : 0.0f;
  if (max == min) return 0.0f;
  x = std::clamp(x, std::min(min, max), std::max(min, max));
  if (usesLogMapping(*this)) return clamp01(fz::math::log(x / min) / fz::math::log(max / min));
  const float t = (x - min) / (max - min);
  if (kind == ParameterKind::Integer || skew == 1.0f) return clamp01(t);
  return clamp01(fz::math::pow(t, skew));
}

float Parameter::fromNormalized(float p) const {
  p = clamp01(p);
  switch (kind) {
    case ParameterKind::Integer: return std::round(min + p * (max - min));
    case ParameterKind::Choice: {
      const int32_t n = choiceCount(*this);
      if (n < 2) return 0.0f;
      const int32_t i = std::clamp(static_cast<int32_t>(std::round(p * static_cast<float>(n - 1))), 0, n - 1);
      return static_cast<float>(i);
    }
    case ParameterKind::Toggle: return p >= 0.5f ? 1.0f : 0.0f;
    case ParameterKind::Continuous: break;
  }
  if (usesLogMapping(*this)) return min * fz::math::pow(max / min, p);
  if (skew == 1.0f) return min + p * (max - min);
  return min + (max - min) * fz::math::pow(p, 1.0f / skew);
}

std::string Parameter::formatValue(float x) const {
  const ScopedCLocale decimalPoint;
  char text[64] = {};
  switch (kind) {
    case ParameterKind::Integer: std::snprintf(text, sizeof text, "%d", static_cast<int>(std::round(x))); break;
    case ParameterKind::Choice: {
      const int32_t n = choiceCount(*this);
      if (n == 0) return {};
      const float index = std::clamp(std::round(x), 0.0f, static_cast<float>(n - 1));
      return choices[static_cast<size_t>(index)].substr(0, sizeof text - 1);
    }
    case ParameterKind::Toggle: return x >= 0.5f ? "On" : "Off";
    case ParameterKind::Continuous:
      std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), static_cast<double>(x));
      dropNegativeZero(text);
      break;
  }
  return text;
}

}  // namespace fz
