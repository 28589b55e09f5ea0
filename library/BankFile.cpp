#include "library/BankFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "library/BankText.h"

namespace fz {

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

constexpr std::string_view kProgramTag = "Program";

// The number of a "<Program" + i + ">" or "</Program" + i + ">" tag at position at (i written
// as std::to_string writes it, below kMaxProgramsPerBank), with the position after the tag and
// whether it closes; -1 when there is no such tag.
int programTagAt(std::string_view text, size_t at, size_t& after, bool& closing) {
  size_t next = at + 1;
  closing = next < text.size() && text[next] == '/';
  if (closing) ++next;
  if (text.compare(next, kProgramTag.size(), kProgramTag) != 0) return -1;
  next += kProgramTag.size();
  const size_t digits = next;
  int number = 0;
  while (next < text.size() && next - digits < 3 && text[next] >= '0' && text[next] <= '9') {
    number = number * 10 + (text[next++] - '0');
  }
  const size_t length = next - digits;
  if (length == 0 || (length > 1 && text[digits] == '0') || number >= kMaxProgramsPerBank) return -1;
  if (next >= text.size() || text[next] != '>') return -1;
  after = next + 1;
  return number;
}

// The content of every "Program" + i element as findElement finds it in the whole text (the
// first opening tag, the first closing tag after it), for all i in one pass over the text.
std::array<std::optional<TextRange>, kMaxProgramsPerBank> findPrograms(const std::string& text) {
  std::array<std::optional<TextRange>, kMaxProgramsPerBank> programs{};
  std::array<size_t, kMaxProgramsPerBank> contentBegin{};
  std::array<bool, kMaxProgramsPerBank> opened{};
  const std::string_view all(text);
  for (size_t at = all.find('<'); at != std::string_view::npos; at = all.find('<', at + 1)) {
    size_t after = 0;
    bool closing = false;
    const int i = programTagAt(all, at, after, closing);
    if (i < 0) continue;
    const auto k = static_cast<size_t>(i);
    if (!closing && !opened[k]) {
      opened[k] = true;
      contentBegin[k] = after;
    } else if (closing && opened[k] && !programs[k]) {
      programs[k] = TextRange{contentBegin[k], at};
    }
  }
  return programs;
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
  const std::array<std::optional<TextRange>, kMaxProgramsPerBank> programs = findPrograms(text);
  for (const std::optional<TextRange>& program : programs) {
    if (program) spans.push_back({program->begin, program->end, elementText(text, "Name", *program, "")});
  }
  if (spans.empty() && text.find("<Scene") != std::string::npos) {
    spans.push_back({0, text.size(), elementText(text, "Name", whole, "Program")});
  }
  return spans;
}

}  // namespace fz
