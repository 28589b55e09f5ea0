#include "params/DecimalNumber.h"

#include <locale.h>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace fz {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Space, tab, line feed, vertical tab, form feed and carriage return, as strtod skips them.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t skipDigits(std::string_view text, size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// The end of the decimal number that starts at begin, or begin when none does.
size_t decimalEnd(std::string_view text, size_t begin) {
  size_t at = begin;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const size_t integerEnd = skipDigits(text, at);
  size_t end = integerEnd;
  bool digits = integerEnd > at;
  if (end < text.size() && text[end] == '.') {
    const size_t fractionEnd = skipDigits(text, end + 1);
    digits = digits || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!digits) return begin;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const size_t exponentEnd = skipDigits(text, exponent);
    if (exponentEnd > exponent) end = exponentEnd;
  }
  return end;
}

// The "C" locale, made once per process and never released.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

ScopedCLocale::ScopedCLocale()
    : previous(cLocale() != static_cast<locale_t>(nullptr) ? uselocale(cLocale()) : nullptr) {}

ScopedCLocale::~ScopedCLocale() {
  if (previous != nullptr) uselocale(static_cast<locale_t>(previous));
}

size_t readDecimal(std::string_view text, double& value) {
  size_t begin = 0;
  while (begin < text.size() && isSpace(text[begin])) ++begin;
  const size_t end = decimalEnd(text, begin);
  if (end == begin) return 0;
  // The number alone, so that the conversion cannot read on into a notation refused above.
  const std::string number(text.substr(begin, end - begin));
  const double converted = cLocale() != static_cast<locale_t>(nullptr) ? strtod_l(number.c_str(), nullptr, cLocale())
                                                                       : std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(converted)) return 0;
  value = converted;
  return end;
}

}  // namespace fz
