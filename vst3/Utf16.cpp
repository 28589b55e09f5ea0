#include "vst3/Utf16.h"

#include <cstdint>
#include <cstring>

#include "params/TextCut.h"

using namespace fz;

namespace drel::vst3 {
namespace {

// The code point at text[at] (printableText has made the text well-formed) and its length.
char32_t decodeAt(std::string_view text, size_t at, size_t& length) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    length = 1;
    return byte;
  }
  length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  if (at + length > text.size()) {
    length = 1;
    return U'?';
  }
  char32_t code = byte & (0x3Fu >> (length - 1));
  for (size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  return code;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

void copyUtf16(vst3::TChar* destination, size_t capacity, std::string_view text) {
  if (destination == nullptr || capacity == 0) return;
  const std::string printable = printableText(text);
  size_t written = 0;
  for (size_t at = 0; at < printable.size();) {
    size_t length = 1;
    const char32_t code = decodeAt(printable, at, length);
    const size_t units = code >= 0x10000 ? 2 : 1;
    if (written + units >= capacity) break;
    if (units == 2) {
      destination[written++] = static_cast<vst3::TChar>(0xD800 + ((code - 0x10000) >> 10));
      destination[written++] = static_cast<vst3::TChar>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      destination[written++] = static_cast<vst3::TChar>(code);
    }
    at += length;
  }
  destination[written] = 0;
}

std::string utf8FromUtf16(const vst3::TChar* text, size_t limit) {
  std::string out;
  if (text == nullptr) return out;
  for (size_t i = 0; i < limit && text[i] != 0; ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < limit && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      out += '?';
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

void copyUtf8(char* destination, size_t capacity, std::string_view text) {
  if (destination == nullptr || capacity == 0) return;
  const std::string printable = printableText(text);
  const size_t length = characterCut(printable, capacity - 1);
  std::memcpy(destination, printable.data(), length);
  destination[length] = '\0';
}

}  // namespace drel::vst3
