#pragma once
// Standard error sent to a file while the object lives, so a test can read what the code under
// test wrote there (from any thread).

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace fz::testing {

class CapturedStderr {
 public:
  explicit CapturedStderr(std::string file) : path(std::move(file)) {
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~CapturedStderr() {
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  std::string text() const {
    std::fflush(stderr);
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

 private:
  std::string path;
  int saved = -1;
};

}  // namespace fz::testing
