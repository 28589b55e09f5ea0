#pragma once
// Bank files (".skbnk", up to sixteen programs) and single-program files (".skprg"): reading a
// file whole and listing its programs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/StopSignal.h"

namespace fz {

// One program's content in a file's text, and its name.
struct ProgramSpan {
  uint64_t begin = 0;
  uint64_t end = 0;
  std::string name;
};

// The largest bank file read; a real one holds a few hundred KB.
constexpr size_t kMaxBankFileSize = size_t{16} << 20;

// Reads the whole file, byte for byte. False, with text unchanged, when it is not a regular file,
// cannot be opened, is larger than kMaxBankFileSize (by its size or by the bytes read), a read
// fails or the file ends before its size, or stop is requested meanwhile; a FIFO or device with a
// bank's name never blocks the reader.
bool readBankFile(const std::string& path, std::string& text, const StopSignal* stop = nullptr);

// The programs "Program0" .. "Program15" that the text holds, in that order, with their names;
// missing numbers leave no gap. A text without any but with a scene is one program of its own.
std::vector<ProgramSpan> splitBank(const std::string& text);

}  // namespace fz
