#include "params/TextCut.h"

namespace fz {

namespace {

// The length of the well-formed UTF-8 character at text[at], or 0 when the bytes there form none
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a value beyond
// U+10FFFF).
size_t characterLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80u) return 1;
  size_t length = 0;
  if (lead >= 0xC2u && lead <= 0xDFu) {
    length = 2;
  } else if (lead >= 0xE0u && lead <= 0xEFu) {
    length = 3;
  } else if (lead >= 0xF0u && lead <= 0xF4u) {
    length = 4;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  unsigned char lowest = 0x80u;
  unsigned char highest = 0xBFu;
  if (lead == 0xE0u) lowest = 0xA0u;
  if (lead == 0xEDu) highest = 0x9Fu;
  if (lead == 0xF0u) lowest = 0x90u;
  if (lead == 0xF4u) highest = 0x8Fu;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < lowest || second > highest) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0u) != 0x80u) return 0;
  }
  return length;
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = characterLength(text, at);
    if (length == 0) {
      printable += '?';
      ++at;
    } else if (length == 1) {
      printable += printableCharacter(text[at++]);
    } else {
      printable.append(text.substr(at, length));
      at += length;
    }
  }
  return printable;
}

}  // namespace fz
