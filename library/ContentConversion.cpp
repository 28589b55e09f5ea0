#include "library/ContentConversion.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <string_view>

#include "params/DecimalNumber.h"

namespace fz {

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

// Where the parts of the decimal number that starts at begin lie, read as readDecimal reads
// them: [sign] integer digits [. fraction digits] [e [sign] exponent digits], with digits in the
// integer or the fraction part. end is begin when no number starts there.
struct DecimalParts {
  size_t integerBegin = 0, integerEnd = 0;
  size_t point = std::string_view::npos;  // the decimal point, when there is one
  size_t fractionBegin = 0, fractionEnd = 0;
  size_t exponentMark = std::string_view::npos;  // the "e", when an exponent follows
  int64_t exponent = 0;                          // its value, limited to +-kExponentLimit
  size_t end = 0;
};

constexpr int64_t kExponentLimit = 1000000000000000;  // far beyond any digit count a text holds

size_t skipDigits(std::string_view text, size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

DecimalParts decimalParts(std::string_view text, size_t begin) {
  DecimalParts parts;
  size_t at = begin;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  parts.integerBegin = at;
  parts.integerEnd = skipDigits(text, at);
  parts.fractionBegin = parts.fractionEnd = parts.integerEnd;
  size_t end = parts.integerEnd;
  if (end < text.size() && text[end] == '.') {
    parts.point = end;
    parts.fractionBegin = end + 1;
    parts.fractionEnd = skipDigits(text, end + 1);
    end = parts.fractionEnd;
  }
  if (parts.integerEnd == parts.integerBegin && parts.fractionEnd == parts.fractionBegin) {
    parts.end = begin;
    return parts;
  }
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t digits = end + 1;
    const bool negative = digits < text.size() && text[digits] == '-';
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    const size_t exponentEnd = skipDigits(text, digits);
    if (exponentEnd > digits) {
      parts.exponentMark = end;
      for (size_t i = digits; i < exponentEnd; ++i) {
        parts.exponent = std::min(parts.exponent * 10 + (text[i] - '0'), kExponentLimit);
      }
      if (negative) parts.exponent = -parts.exponent;
      end = exponentEnd;
    }
  }
  parts.end = end;
  return parts;
}

// The first start in the digit run [begin, end) of a number too large to be finite from which
// the rest of that number is finite, or end when there is none. From a start r the number keeps
// the digits r..end and what follows them, so its value never grows as r moves right and stays
// the same over leading zeros. With d significant digits before the point and exponent x the
// value lies in [10^(d-1+x), 10^(d+x)): above DBL_MAX (about 1.8e308) for d - 1 + x > 308, below it
// for d + x < 309. So at most two starts need a conversion.
size_t firstFiniteStart(std::string_view text, size_t begin, size_t end, int64_t exponent) {
  const int64_t mostDigits = 309 - exponent;  // more significant digits than this: too large
  const auto runLength = static_cast<int64_t>(end - begin);
  size_t start = begin;
  if (mostDigits < runLength) {
    // Just past the last nonzero digit before the point from which at most mostDigits digits are
    // left: the first start that leaves no more.
    const size_t limit = end - static_cast<size_t>(std::max<int64_t>(mostDigits, 0));
    size_t last = limit;
    while (last > begin && text[last - 1] == '0') --last;
    start = last;
  }
  double value = 0.0;
  while (start < end) {
    if (readDecimal(text.substr(start), value) > 0) return start;
    // The next start that gives another value: one past the next nonzero digit.
    size_t next = start;
    while (next < end && text[next] == '0') ++next;
    if (next == end) return end;
    start = next + 1;
  }
  return end;
}

// After a number too large to be finite at parts: the first number read from any later start
// inside it, as moving one byte on at a time would find it; without one, the place after the
// "e" (the exponent is a number of its own) or after the number.
size_t readAfterOverflow(std::string_view text, const DecimalParts& parts, std::vector<float>& numbers) {
  double value = 0.0;
  const auto take = [&](size_t start) {
    const size_t length = readDecimal(text.substr(start), value);
    numbers.push_back(toFloat(value));
    return start + length;
  };
  const size_t integerStart = firstFiniteStart(text, parts.integerBegin, parts.integerEnd, parts.exponent);
  if (integerStart < parts.integerEnd) return take(integerStart);
  if (parts.point != std::string_view::npos && parts.fractionEnd > parts.fractionBegin) {
    if (readDecimal(text.substr(parts.point), value) > 0) return take(parts.point);
    const size_t fractionStart = firstFiniteStart(text, parts.fractionBegin, parts.fractionEnd, parts.exponent);
    if (fractionStart < parts.fractionEnd) return take(fractionStart);
  }
  return parts.exponentMark != std::string_view::npos ? parts.exponentMark + 1 : parts.end;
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
    // White space before a number belongs to it, and before anything else is passed over byte by
    // byte: either way the next try starts after it.
    if (isSpace(all[at])) {
      ++at;
      continue;
    }
    double value = 0.0;
    const size_t length = readDecimal(all.substr(at), value);
    if (length > 0) {
      numbers.push_back(toFloat(value));
      at += length;
      continue;
    }
    const DecimalParts parts = decimalParts(all, at);
    at = parts.end == at ? at + 1 : readAfterOverflow(all, parts, numbers);
  }
  return numbers;
}

}  // namespace fz
