#pragma once
// Element search in the text of a bank or program file. The reader is purely textual: an element
// is found by its exact opening and closing tags inside a byte range, with no attributes, no
// character set conversion and no knowledge of nesting.

#include <cstddef>
#include <optional>
#include <string>

namespace fz {

// A byte range [begin, end) of a text.
struct TextRange {
  size_t begin = 0;
  size_t end = 0;
};

// The content of the first "<tag>" at or after range.begin that starts before range.end and whose
// "</tag>" starts at range.end at the latest.
std::optional<TextRange> findElement(const std::string& text, const std::string& tag, TextRange range);

// The element's content with its entities decoded, or fallback when there is no such element.
std::string elementText(const std::string& text, const std::string& tag, TextRange range, const char* fallback);

// Replaces "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;" by their characters in one pass from left
// to right, so a decoded character never starts another entity. Numeric references stay.
void decodeEntities(std::string& text);

}  // namespace fz
