#include "tools/frizzet-host/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd; }

 private:
  int fd;
};

std::string sizeText(size_t bytes) {
  return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

std::vector<uint8_t> readBoundedFile(const std::string& path, size_t limit, const std::string& what) {
  const std::string failure = "cannot read the " + what + " " + path + ": ";
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw BadInput(failure + std::strerror(errno));
  struct stat status {};
  if (fstat(file.get(), &status) != 0) throw BadInput(failure + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) throw BadInput(failure + "it is a folder");
  if (S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) > limit)
    throw BadInput(failure + "it is larger than " + sizeText(limit));

  // Read one byte past the limit, so that a file that grows or a device without end is caught.
  std::vector<uint8_t> bytes;
  constexpr size_t kPiece = 65536;
  while (bytes.size() <= limit) {
    const size_t before = bytes.size();
    bytes.resize(before + kPiece);
    const ssize_t got = read(file.get(), bytes.data() + before, kPiece);
    if (got < 0 && errno == EINTR) {
      bytes.resize(before);
      continue;
    }
    if (got < 0) throw BadInput(failure + std::strerror(errno));
    bytes.resize(before + static_cast<size_t>(got));
    if (got == 0) return bytes;
  }
  throw BadInput(failure + "it is larger than " + sizeText(limit));
}

}  // namespace fz::tool
