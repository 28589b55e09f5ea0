#include "library/LibraryScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "library/BankFile.h"
#include "library/LibraryLocation.h"

namespace fz {

namespace {

constexpr int kDeepestListedLevel = 3;
constexpr size_t kExtensionLength = 6;  // ".skbnk", ".skprg"
constexpr const char* kFolderSeparator = " / ";

unsigned char lowerAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool endsWithIgnoringCase(const std::string& name, const char* suffix) {
  const std::string_view tail(suffix);
  if (name.size() < tail.size()) return false;
  const size_t start = name.size() - tail.size();
  for (size_t i = 0; i < tail.size(); ++i) {
    if (lowerAscii(static_cast<unsigned char>(name[start + i])) != static_cast<unsigned char>(tail[i])) return false;
  }
  return true;
}

struct FolderListing {
  std::vector<std::string> files;
  std::vector<std::string> subfolders;
};

// Lists a folder's subfolders and bank files in listing order, while the walk has entries left.
FolderListing listFolder(const std::string& folder, ScanWalk& walk) {
  FolderListing listing;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return listing;
  while (!walk.ended()) {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    --walk.entriesLeft;
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    if (isFolder(folder + "/" + name)) {
      listing.subfolders.push_back(name);
    } else if (isBankFileName(name)) {
      listing.files.push_back(name);
    }
  }
  closedir(dir);
  return listing;
}

void addBank(PresetLibrary& library, const std::string& path, std::string name, const StopSignal* stop) {
  std::string text;
  if (!readBankFile(path, text, stop)) return;
  Bank bank{std::move(name), path, {}};
  for (ProgramSpan& span : splitBank(text)) bank.programNames.push_back(std::move(span.name));
  if (bank.programNames.empty()) return;
  library.programCount += static_cast<int32_t>(bank.programNames.size());
  library.banks.push_back(std::move(bank));
}

// The folder's device and inode, which every path to it shares (links followed).
std::optional<FolderIdentity> identify(const std::string& folder) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return std::nullopt;
  return FolderIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

}  // namespace

bool isBankFileName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() < kExtensionLength + 1) return false;
  return endsWithIgnoringCase(name, ".skbnk") || endsWithIgnoringCase(name, ".skprg");
}

bool ScanWalk::ended() const { return entriesLeft == 0 || (stop != nullptr && stop->requested()); }

void scanLibrary(PresetLibrary& library, const StopSignal* stop) {
  library.banks.clear();
  library.programCount = 0;
  library.root = locateLibrary();
  if (library.root.empty()) return;
  ScanWalk walk;
  walk.stop = stop;
  scanFolder(library, walk, library.root, "", 0);
  // Stable, so banks whose names are equal keep the order in which they were found.
  std::stable_sort(library.banks.begin(), library.banks.end(), bankNameLess);
}

void scanFolder(PresetLibrary& library, ScanWalk& walk, const std::string& folder, const std::string& prefix,
                int depth) {
  // A folder that is already being scanned further up is reached through a link back to it:
  // entering it again would only repeat what is found there.
  const std::optional<FolderIdentity> identity = identify(folder);
  if (!identity) return;
  for (const FolderIdentity& above : walk.path) {
    if (above == *identity) return;
  }
  walk.path.push_back(*identity);
  const FolderListing listing = listFolder(folder, walk);
  for (const std::string& name : listing.files) {
    if (walk.stop != nullptr && walk.stop->requested()) break;
    addBank(library, folder + "/" + name, prefix + name.substr(0, name.size() - kExtensionLength), walk.stop);
  }
  if (depth < kDeepestListedLevel) {
    for (const std::string& name : listing.subfolders) {
      if (walk.ended()) break;
      scanFolder(library, walk, folder + "/" + name, depth == 0 ? name + kFolderSeparator : prefix, depth + 1);
    }
  }
  walk.path.pop_back();
}

bool bankNameLess(const Bank& a, const Bank& b) {
  const size_t common = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = lowerAscii(static_cast<unsigned char>(a.name[i]));
    const unsigned char y = lowerAscii(static_cast<unsigned char>(b.name[i]));
    if (x != y) return x < y;
  }
  return a.name.size() < b.name.size();
}

}  // namespace fz
