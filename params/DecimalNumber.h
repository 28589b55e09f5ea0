#pragma once
// Decimal numbers read the same way whatever locale the host process has set: a decimal point is
// always ".", and only plain decimal notation counts (no hexadecimal, no "inf" or "nan").

#include <cstddef>
#include <string_view>

namespace fz {

// While it lives, numbers printed on this thread (printf and friends) use the "C" locale: a
// decimal point, whatever the host process has set.
class ScopedCLocale {
 public:
  ScopedCLocale();
  ~ScopedCLocale();
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  void* previous;  // the thread's locale before, a locale_t
};

// Reads a decimal number at the start of text: optional white space, an optional sign, digits
// with an optional fraction, and an optional exponent. Returns the number of bytes read (white
// space included), 0 when no number starts there or when it is too large to be finite; value is
// set only when a number was read.
size_t readDecimal(std::string_view text, double& value);

}  // namespace fz
