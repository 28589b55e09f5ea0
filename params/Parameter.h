#pragma once
// A parameter descriptor and its two value mappings: normalized 0..1 for the host and the
// value cells, plain values (choice index, whole number, 0/1, continuous value) for everything else.

#include <cstdint>
#include <string>
#include <vector>

namespace fz {

enum class ParameterKind : int32_t {
  Continuous = 0,
  Integer = 1,
  Toggle = 2,
  Choice = 3,
};

struct Parameter {
  ParameterKind kind = ParameterKind::Continuous;
  std::string id;
  std::string name;
  std::string label;
  float min = 0.0f;
  float max = 1.0f;
  float defaultValue = 0.0f;
  float skew = 1.0f;
  bool logarithmic = false;
  int32_t decimals = 2;
  // Its roles, which every format and the library read instead of index ranges of their own.
  bool automatable = true;  // hosts may record and play back its changes
  bool output = false;      // a status value the plug-in writes and hosts only show
  bool momentary = false;   // a trigger: switching it on starts an action, which switches it off
  bool keptOnLoad = false;  // keeps its value when a library program is applied
  bool gain = false;        // a gain shown as a percentage of unity, which reads a level in dB too
  std::vector<std::string> choices;

  // Plain value to normalized, always within 0..1.
  float toNormalized(float plain) const;
  // Normalized value (clamped first) to plain, quantized for Integer, Toggle and Choice.
  float fromNormalized(float normalized) const;
  // The generic value text (at most 63 characters).
  std::string formatValue(float plain) const;
};

}  // namespace fz
