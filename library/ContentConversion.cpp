#include "library/ContentConversion.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <string_view>

#include "params/DecimalNumber.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Position after the white space at the start of text.
size_t skipSpace(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// A decimal number taken as a 32-bit float; values beyond its range stop at its largest.
float toFloat(double value) {
  return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

}  // namespace

int32_t readInteger(const std::string& text) {
  size_t at = skipSpace(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t magnitude = 0;
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    magnitude = std::min(magnitude * 10 + (text[at] - '0'), kLimit);
  }
  const int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
  return static_cast<int32_t>(value);
}

float readReal(const std::string& text) {
  double value = 0.0;
  return readDecimal(text, value) > 0 ? toFloat(value) : 0.0f;
}

uint64_t readUnsigned(const std::string& text) {
  size_t at = skipSpace(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  constexpr uint64_t kLargest = std::numeric_limits<uint64_t>::max();
  uint64_t value = 0;
  bool overflow = false;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
    if (value > (kLargest - digit) / 10) overflow = true;
    value = overflow ? kLargest : value * 10 + digit;
  }
  if (overflow) return kLargest;
  return negative ? 0 - value : value;
}

bool readBoolean(const std::string& text) {
  static constexpr std::string_view kTrue = "true";
  if (text.size() != kTrue.size()) return false;
  for (size_t i = 0; i < kTrue.size(); ++i) {
    if (lowerAscii(text[i]) != kTrue[i]) return false;
  }
  return true;
}

std::vector<float> readNumberList(const std::string& text) {
  std::vector<float> numbers;
  const std::string_view all(text);
  size_t at = 0;
  while (at < all.size()) {
    double value = 0.0;
    const size_t length = readDecimal(all.substr(at), value);
    if (length == 0) {
      ++at;
      continue;
    }
    numbers.push_back(toFloat(value));
    at += length;
  }
  return numbers;
}
