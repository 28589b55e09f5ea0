#include "library/LibraryLocation.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fz {

namespace {

constexpr size_t kMapsLineBuffer = 4608;  // a line is read at most 4607 bytes at a time
constexpr size_t kWorkingFolderBuffer = 4096;
constexpr int kMarkerLevels = 4;  // the plug-in file's folder and three above it
constexpr const char* kDeletedSuffix = " (deleted)";
constexpr const char* kMarkerFile = "/plugin.json";

bool endsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// True when path is a regular file that can be opened for reading. Opening does not wait: a
// FIFO or a device under a marker's name never blocks the caller.
bool isReadableFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  close(fd);
  return regular;
}

// An address inside this shared library's code.
uintptr_t ownCodeAddress() { return reinterpret_cast<uintptr_t>(&modulePath); }

// The path of the /proc/self/maps line whose address range holds this code.
std::string pathFromMaps() {
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr) return {};
  const uintptr_t address = ownCodeAddress();
  std::string path;
  char line[kMapsLineBuffer];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long long start = 0;
    unsigned long long end = 0;
    char permissions[8] = {};
    int pathOffset = 0;
    const int fields = std::sscanf(line, "%llx-%llx %7s %*s %*s %*s %n", &start, &end, permissions, &pathOffset);
    if (fields < 3 || pathOffset < 1) continue;
    if (address < start || address >= end) continue;
    path = line + pathOffset;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (endsWith(path, kDeletedSuffix)) path.resize(path.size() - std::strlen(kDeletedSuffix));
    break;
  }
  std::fclose(maps);
  return path;
}

// The file the dynamic linker says holds this code, made absolute from the working folder.
std::string pathFromLinker() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(ownCodeAddress()), &info) == 0 || info.dli_fname == nullptr ||
      info.dli_fname[0] == '\0') {
    return {};
  }
  std::string name = info.dli_fname;
  if (name[0] != '/') {
    char folder[kWorkingFolderBuffer];
    if (getcwd(folder, sizeof folder) != nullptr) name = std::string(folder) + "/" + name;
  }
  return name;
}

// The nearest of folder and up to three folders above it that holds the marker file.
std::optional<std::string> findMarkerFolder(const std::string& folder) {
  std::string current = folder;
  for (int level = 0; level < kMarkerLevels; ++level) {
    if (current.empty()) return std::nullopt;
    if (isReadableFile(current + kMarkerFile)) return current;
    const std::string next = parentFolder(current);
    if (next == current) return std::nullopt;
    current = next;
  }
  return std::nullopt;
}

void addNeighbourCandidates(std::vector<std::string>& list, const std::string& base) {
  const size_t slash = base.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  const std::string parent = cutLastComponent(base);
  DIR* listing = opendir(parent.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    const std::string neighbour = parent + "/" + name;
    if (neighbour != base) addLibraryCandidates(list, neighbour);
  }
  closedir(listing);
}

}  // namespace

std::string normalizeSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string parentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string lastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string cutLastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return path;
  return path.substr(0, slash);
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string modulePath() {
  const std::string fromMaps = pathFromMaps();
  return fromMaps.empty() ? pathFromLinker() : fromMaps;
}

std::string findPluginFolder(const char* folderVariable, const std::string& libraryPath) {
  if (folderVariable != nullptr && folderVariable[0] != '\0') return normalizeSlashes(folderVariable);
  const std::string folder = parentFolder(normalizeSlashes(libraryPath));
  if (lastComponent(folder) == "MacOS" && lastComponent(parentFolder(folder)) == "Contents") {
    return parentFolder(folder) + "/Resources";
  }
  if (std::optional<std::string> marked = findMarkerFolder(folder)) return *marked;
  return lastComponent(folder) == "VST" ? parentFolder(folder) : folder;
}

const std::string& pluginFolder() {
  static const std::string folder = findPluginFolder(std::getenv("DREL_PLUGIN_FOLDER"), modulePath());
  return folder;
}

std::string contentPath(const std::string& folder, std::string relative) {
  relative = normalizeSlashes(std::move(relative));
  const size_t first = relative.find_first_not_of('/');
  relative.erase(0, first == std::string::npos ? relative.size() : first);
  const std::string base = folder.empty() ? "Content" : folder + "/Content";
  return base + "/" + relative;
}

void addLibraryCandidates(std::vector<std::string>& list, const std::string& base) {
  static constexpr const char* kInstallFolders[] = {"/Skitter_Presets", "/Skitter/Skitter_Presets",
                                                    "/VST Sound Banks/Skitter_Presets", "/VST Sound Banks/Skitter",
                                                    "/Expansions/Skitter_Presets"};
  for (const char* installFolder : kInstallFolders) list.push_back(base + installFolder);
}

std::vector<std::string> libraryCandidates(const std::optional<std::string>& libraryVariable,
                                           const std::string& folder) {
  std::vector<std::string> list;
  if (libraryVariable) list.push_back(*libraryVariable);
  list.push_back(contentPath(folder, "Skitter_Presets"));
  if (folder.empty()) return list;
  const std::string base = cutLastComponent(cutLastComponent(folder));
  addLibraryCandidates(list, base);
  addNeighbourCandidates(list, base);
  return list;
}

std::string locateLibrary() {
  const char* variable = std::getenv("FZ_SK_PATH");
  const std::optional<std::string> libraryVariable =
      variable != nullptr ? std::optional<std::string>(variable) : std::nullopt;
  for (const std::string& candidate : libraryCandidates(libraryVariable, pluginFolder())) {
    if (isFolder(candidate)) return candidate;
  }
  return {};
}

}  // namespace fz
