#include "library/LibraryScan.h"

#include <dirent.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "library/BankFile.h"
#include "library/LibraryLocation.h"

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

FolderListing listFolder(const std::string& folder) {
  FolderListing listing;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return listing;
  while (const dirent* entry = readdir(dir)) {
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

void addBank(PresetLibrary& library, const std::string& path, std::string name) {
  std::string text;
  if (!readBankFile(path, text)) return;
  Bank bank{std::move(name), path, {}};
  for (ProgramSpan& span : splitBank(text)) bank.programNames.push_back(std::move(span.name));
  if (bank.programNames.empty()) return;
  library.programCount += static_cast<int32_t>(bank.programNames.size());
  library.banks.push_back(std::move(bank));
}

}  // namespace

bool isBankFileName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() < kExtensionLength + 1) return false;
  return endsWithIgnoringCase(name, ".skbnk") || endsWithIgnoringCase(name, ".skprg");
}

void scanLibrary(PresetLibrary& library) {
  library.banks.clear();
  library.programCount = 0;
  library.root = locateLibrary();
  if (library.root.empty()) return;
  scanFolder(library, library.root, "", 0);
  // Stable, so banks whose names are equal keep the order in which they were found.
  std::stable_sort(library.banks.begin(), library.banks.end(), bankNameLess);
}

void scanFolder(PresetLibrary& library, const std::string& folder, const std::string& prefix, int depth) {
  const FolderListing listing = listFolder(folder);
  for (const std::string& name : listing.files) {
    addBank(library, folder + "/" + name, prefix + name.substr(0, name.size() - kExtensionLength));
  }
  if (depth >= kDeepestListedLevel) return;
  for (const std::string& name : listing.subfolders) {
    scanFolder(library, folder + "/" + name, depth == 0 ? name + kFolderSeparator : prefix, depth + 1);
  }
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
