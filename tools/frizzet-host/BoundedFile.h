#pragma once
// Reading a small file the user names (a preset, a MIDI file) whole, with a bound: a folder, a
// device that never ends (/dev/zero) or a file far too large is refused with a clear message
// instead of being read without end. Pipes are read like files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fz::tool {

// The file's bytes; throws BadInput, naming path and what the file is for ("preset file"), when
// it cannot be opened or read, is a folder or holds more than limit bytes.
std::vector<uint8_t> readBoundedFile(const std::string& path, size_t limit, const std::string& what);

}  // namespace fz::tool
