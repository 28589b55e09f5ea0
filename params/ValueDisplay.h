#pragma once
// The value texts the host shows for the parameters: units the user thinks in (percent, hertz,
// milliseconds, decibels, tempo-synced bars, pan positions, step states) and the names of the
// preset library's banks and programs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "params/LibraryNames.h"
#include "params/ParameterTable.h"

namespace fz {

// Building blocks; v is the plain value of a 0..1 parameter.
std::string percentText(float v);        // 0.333 -> "33%"
std::string doublePercentText(float v);  // 0.5 -> "100%"
std::string signedPercentText(float v);  // 0 -> "-100%", 0.5 -> "+0%"
std::string panText(float v);            // 0 -> "L100", 0.5 -> "C", 1 -> "R100"
std::string shortTimeText(float v);      // 0.1 ms to 1 s on a logarithmic scale

// A length in bars shown for a timing mode (TimingFree, TimingEven, TimingTriplet, TimingDotted):
// "1/2.0" or "1.50 bar" when free, otherwise "1/8", "1/8T", "1/8.", "1 bar", "2 bars".
std::string syncedTimeText(int32_t timing, double bars);

// Texts of 37 characters or more become their first 35 characters and "~".
std::string shortenDisplayText(const std::string& text);

// Everything besides the plain value that a value text may depend on.
struct DisplaySources {
  const ParameterTable& table;   // current values of other parameters (Bank, the Timing slots)
  const LibraryNames* library;   // null while the library scan has not finished
  std::string_view currentName;  // the Loaded parameter's text
};

// The value text of the parameter at index for its plain value, or nothing when the parameter
// shows its generic text.
std::optional<std::string> parameterDisplayText(int32_t index, float plain, const DisplaySources& sources);

}  // namespace fz
