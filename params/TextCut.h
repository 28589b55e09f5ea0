#pragma once
// Texts handed to a host are cut to fixed lengths; a cut never falls inside a UTF-8 character,
// and control characters (a restored name may hold any byte) become spaces.

#include <cstddef>
#include <string_view>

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
