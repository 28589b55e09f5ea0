#pragma once
// The scan that lists the banks below the library root: every bank and program file to a fixed
// depth, named by the top-level folder it lies in, sorted by name.

#include <string>

#include "library/PresetLibrary.h"

// A name that does not begin with ".", has at least 7 characters and ends, ignoring ASCII case,
// in ".skbnk" or ".skprg".
bool isBankFileName(const std::string& name);

// Fills the library from scratch from the root that locateLibrary finds.
void scanLibrary(PresetLibrary& library);

// Appends the banks of folder (and, below depth 3, of its subfolders) to the library. Banks in
// the root have no prefix; banks below a top-level folder F are named "F / " + file base name.
void scanFolder(PresetLibrary& library, const std::string& folder, const std::string& prefix, int depth);

// Names compared byte by byte with ASCII letters lower-cased; a name that is the start of the
// other comes first.
bool bankNameLess(const Bank& a, const Bank& b);
