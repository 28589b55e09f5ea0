#pragma once
// Texts between the plug-in (UTF-8) and a VST 3 host (UTF-16 strings of fixed size).

#include <cstddef>
#include <string>
#include <string_view>

#include "vst3/Vst3.h"

namespace drel::vst3 {

// Writes text into a host string of `capacity` units (128 for a String128), cut at a character
// boundary and always terminated. Bytes that are no well-formed UTF-8 become '?'.
void copyUtf16(vst3::TChar* destination, size_t capacity, std::string_view text);
// A host's terminated string, read up to `limit` units, as UTF-8; unpaired surrogates become '?'.
std::string utf8FromUtf16(const vst3::TChar* text, size_t limit);
// Copies text into a host's 8-bit field of `capacity` bytes, cut at a character boundary.
void copyUtf8(char* destination, size_t capacity, std::string_view text);

}  // namespace drel::vst3
