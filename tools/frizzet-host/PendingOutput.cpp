#include "tools/frizzet-host/PendingOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/frizzet-host/TemporaryFiles.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool toStandardOutput(const std::string& path) { return path == "-"; }

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

// Copies the file to standard output; false when reading or writing fails.
bool copyToStandardOutput(const std::string& path) {
  const int source = open(path.c_str(), O_RDONLY);
  if (source < 0) return false;
  char buffer[65536];
  bool copied = true;
  for (;;) {
    const ssize_t got = read(source, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      copied = false;
      break;
    }
    for (ssize_t sent = 0; sent < got && copied;) {
      const ssize_t written = write(STDOUT_FILENO, buffer + sent, static_cast<size_t>(got - sent));
      if (written < 0 && errno == EINTR) continue;
      copied = written > 0;
      sent += written > 0 ? written : 0;
    }
    if (!copied) break;
  }
  close(source);
  return copied;
}

}  // namespace

PendingOutput::PendingOutput(std::string path) : finalPath(std::move(path)) {
  if (toStandardOutput(finalPath)) {
    temporary = temporaryFolder() + "/frizzet-host-output.XXXXXX";
    fd = makeTemporaryFile(temporary.data(), slot);
    if (fd < 0) {
      temporary.clear();
      throw BadInput("cannot write to standard output through a temporary file: " + std::string(std::strerror(errno)));
    }
    return;
  }
  struct stat status {};
  if (finalPath.empty() || finalPath.back() == '/' ||
      (stat(finalPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode)))
    throw BadInput("cannot write " + finalPath + ": it names a folder");
  temporary = folderOf(finalPath) + "/." + fileNameOf(finalPath) + ".XXXXXX";
  fd = makeTemporaryFile(temporary.data(), slot);
  if (fd < 0) {
    temporary.clear();
    throw BadInput("cannot write " + finalPath + ": " + std::strerror(errno));
  }
  // mkstemp makes the file readable by its owner only; an output file gets the usual mode.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

PendingOutput::~PendingOutput() {
  if (fd >= 0) close(fd);
  if (committed || temporary.empty()) return;
  forgetTemporaryFile(slot);
  unlink(temporary.c_str());
}

int PendingOutput::releaseDescriptor() {
  const int released = fd;
  fd = -1;
  return released;
}

void PendingOutput::commit() {
  if (fd >= 0) {
    const bool closed = close(fd) == 0;
    fd = -1;
    if (!closed) throw Failure("cannot write " + finalPath + ": " + std::strerror(errno));
  }
  if (toStandardOutput(finalPath)) {
    if (!copyToStandardOutput(temporary))
      throw Failure(std::string("cannot write to standard output: ") + std::strerror(errno));
    return;  // the destructor removes the temporary file
  }
  if (std::rename(temporary.c_str(), finalPath.c_str()) != 0)
    throw Failure("cannot write " + finalPath + ": " + std::strerror(errno));
  committed = true;
  forgetTemporaryFile(slot);
}

}  // namespace fz::tool
