// Arbitrary bytes as the text of a bank or program file. Whatever the bytes, listing the programs
// and parsing each of them must not crash, read out of bounds or leak, and every value a program
// gives must be a finite number.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/BankFile.h"
#include "library/ProgramParser.h"

using namespace fz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<ProgramSpan> spans = splitBank(text);
  for (const ProgramSpan& span : spans) {
    if (span.begin > span.end || span.end > text.size()) {
      std::fprintf(stderr, "span [%llu, %llu) outside a text of %zu bytes\n",
                   static_cast<unsigned long long>(span.begin), static_cast<unsigned long long>(span.end), size);
      std::abort();
    }
    ProgramValues values{};
    if (!parseProgram(text, span, values)) continue;
    for (size_t k = 0; k < values.size(); ++k) {
      if (!std::isfinite(values[k])) {
        std::fprintf(stderr, "value %zu is %g\n", k, static_cast<double>(values[k]));
        std::abort();
      }
    }
  }
  return 0;
}
