#pragma once
// The scan that lists the banks below the library root: every bank and program file to a fixed
// depth, named by the top-level folder it lies in, sorted by name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/PresetLibrary.h"
#include "library/StopSignal.h"

namespace fz {

// A name that does not begin with ".", has at least 7 characters and ends, ignoring ASCII case,
// in ".skbnk" or ".skprg".
bool isBankFileName(const std::string& name);

// Folder entries a scan visits at most; the banks found until then make the library.
constexpr size_t kMaxScanEntries = 100000;

// A folder as the file system knows it, whatever path leads to it.
struct FolderIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};

// How far a scan may still go, and where it is: a stop request ends it, and so do
// kMaxScanEntries folder entries visited.
struct ScanWalk {
  const StopSignal* stop = nullptr;
  size_t entriesLeft = kMaxScanEntries;
  std::vector<FolderIdentity> path;  // the folders being scanned, the root first
  bool ended() const;
};

// Fills the library from scratch from the root that locateLibrary finds. A stop request ends the
// scan early, with the banks found until then.
void scanLibrary(PresetLibrary& library, const StopSignal* stop = nullptr);

// Appends the banks of folder (and, below depth 3, of its subfolders) to the library. Banks in
// the root have no prefix; banks below a top-level folder F are named "F / " + file base name. A
// folder already on the walk's path (a link back up) is not entered again.
void scanFolder(PresetLibrary& library, ScanWalk& walk, const std::string& folder, const std::string& prefix,
                int depth);

// Names compared byte by byte with ASCII letters lower-cased; a name that is the start of the
// other comes first.
bool bankNameLess(const Bank& a, const Bank& b);

}  // namespace fz
