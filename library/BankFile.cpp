#include "library/BankFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "library/BankText.h"

namespace {

constexpr size_t kReadChunk = 16384;
constexpr int kMaxProgramsPerBank = 16;

// Reads fd to its end, appending to out; false on a read error, when the file ends before the
// length it had when it was opened (it changed, or its medium went away), when it is longer than
// kMaxBankFileSize or when a stop is requested.
bool readAll(int fd, size_t expected, std::string& out, const StopSignal* stop) {
  char chunk[kReadChunk];
  out.reserve(std::min(expected, kMaxBankFileSize) + 1);
  for (;;) {
    if (stop != nullptr && stop->requested()) return false;
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count == 0) return out.size() >= expected;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (static_cast<size_t>(count) > kMaxBankFileSize - out.size()) return false;
    out.append(chunk, static_cast<size_t>(count));
  }
}

}  // namespace

bool readBankFile(const std::string& path, std::string& text, const StopSignal* stop) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  std::string content;
  const bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0 &&
                    static_cast<uint64_t>(status.st_size) <= kMaxBankFileSize &&
                    readAll(fd, static_cast<size_t>(status.st_size), content, stop);
  close(fd);
  if (!read) return false;
  text = std::move(content);
  return true;
}

std::vector<ProgramSpan> splitBank(const std::string& text) {
  std::vector<ProgramSpan> spans;
  const TextRange whole{0, text.size()};
  for (int i = 0; i < kMaxProgramsPerBank; ++i) {
    const std::optional<TextRange> program = findElement(text, "Program" + std::to_string(i), whole);
    if (!program) continue;
    spans.push_back({program->begin, program->end, elementText(text, "Name", *program, "")});
  }
  if (spans.empty() && text.find("<Scene") != std::string::npos) {
    spans.push_back({0, text.size(), elementText(text, "Name", whole, "Program")});
  }
  return spans;
}
