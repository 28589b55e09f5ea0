#pragma once
// Texts handed to a host: valid UTF-8 without control characters, cut to fixed lengths at
// character boundaries. A restored name or a file's text may hold any bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace fz {

// The longest length up to limit at which text can be cut without splitting a character.
inline size_t characterCut(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t length = limit;
  // Bytes 10xxxxxx continue a character; the cut moves back to the start of that character.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u) --length;
  return length;
}

inline char printableCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20u || byte == 0x7Fu ? ' ' : c;
}

// The text with control characters as spaces and every byte that is not part of a well-formed
// UTF-8 character as '?'.
std::string printableText(std::string_view text);

}  // namespace fz
