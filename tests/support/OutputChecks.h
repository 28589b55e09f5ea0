#pragma once
// What every block's output and every text answer must be, whatever the host did before.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fz::testing {

constexpr float kOutputBound = 50.0f;

// Index of the first sample that is not a finite number of magnitude below the bound, or -1.
inline int64_t firstBadSample(const float* samples, size_t count) {
  if (samples == nullptr) return -1;
  for (size_t i = 0; i < count; ++i) {
    if (!(std::fabs(samples[i]) < kOutputBound)) return static_cast<int64_t>(i);
  }
  return -1;
}

// What is wrong with a text the plug-in handed the host (empty when nothing): longer than the
// limit, not valid UTF-8 (a character cut short, a stray continuation byte, an overlong form) or
// holding control characters.
inline std::string textProblem(const std::string& text, size_t limit) {
  if (text.size() > limit) return "longer than " + std::to_string(limit) + " bytes";
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x20 || lead == 0x7F) return "control character at byte " + std::to_string(i);
    size_t length = 1;
    uint32_t lowest = 0;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, lowest = 0x10000;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, lowest = 0x800;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, lowest = 0x80;
    } else if (lead >= 0x80) {
      return "invalid UTF-8 lead byte at byte " + std::to_string(i);
    }
    if (i + length > text.size()) return "UTF-8 character cut at byte " + std::to_string(i);
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return "UTF-8 character cut at byte " + std::to_string(i);
      code = code << 6 | (next & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return "invalid UTF-8 sequence at byte " + std::to_string(i);
    }
    if (code >= 0x80 && code < 0xA0) return "control character at byte " + std::to_string(i);
    i += length;
  }
  return {};
}

// A decimal comma between digits, as a number printed in a locale other than "C" shows it.
inline bool hasDecimalComma(const std::string& text) {
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text[i] == ',' && digit(text[i - 1]) && digit(text[i + 1])) return true;
  }
  return false;
}

}  // namespace fz::testing
