#pragma once
// The number and unit of a value text as the value texts write them: "50%", "-100%", "632 Hz",
// "1.2 kHz", "250 ms", "1.00 s", "12.0 dB", "+30 deg", "8 bit", "4 steps", "1/8", "1/8T", "2 bars",
// "C", "L30", "R 30", or a bare number.

#include <optional>
#include <string_view>

namespace fz {

enum class ShownUnit {
  None,  // a bare number
  Percent,
  Hertz,
  Seconds,
  Decibels,
  Degrees,
  Bits,
  Steps,
  Bars,
  Pan,  // left negative, right positive
};

struct ShownQuantity {
  double number = 0.0;  // in the unit's base: hertz, seconds, bars
  ShownUnit unit = ShownUnit::None;
};

// The quantity a text shows; nothing when it starts with no number, or when the text after the
// number is no unit (such a text is a plain number to the reader).
std::optional<ShownQuantity> readShownQuantity(std::string_view text);

}  // namespace fz
