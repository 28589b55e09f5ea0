#include "tools/frizzet-host/PendingOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/frizzet-host/TemporaryFiles.h"
#include "tools/frizzet-host/ToolError.h"

namespace tool {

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

}  // namespace

PendingOutput::PendingOutput(std::string path) : finalPath(std::move(path)) {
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
  if (std::rename(temporary.c_str(), finalPath.c_str()) != 0)
    throw Failure("cannot write " + finalPath + ": " + std::strerror(errno));
  committed = true;
  forgetTemporaryFile(slot);
}

}  // namespace tool
