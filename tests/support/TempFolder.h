#pragma once
// A folder of its own for one test, removed with everything in it when the test ends.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fz::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "frizzet-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return root; }
  std::string path(const std::string& relative) const { return root + "/" + relative; }

  // Writes a file (and the folders above it) below the root; returns its full path.
  std::string write(const std::string& relative, const std::string& content) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
  std::string makeFolder(const std::string& relative) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(full);
    return full;
  }
  std::string makeFifo(const std::string& relative) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    mkfifo(full.c_str(), 0600);
    return full;
  }

 private:
  std::string root;
};

// Sets an environment variable for the life of the object and restores it afterwards. Only for
// moments when no plug-in thread reads the environment.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* variableName, const char* value) : name(variableName) {
    if (const char* old = std::getenv(name)) previous = old, hadValue = true;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (hadValue) {
      setenv(name, previous.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name;
  std::string previous;
  bool hadValue = false;
};

}  // namespace fz::testing
