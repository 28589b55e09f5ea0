#pragma once
// Where the plug-in's own folder and the root of the preset library are. Nothing here reads a
// file's content: files and folders are only tested for existence.

#include <optional>
#include <string>
#include <vector>

namespace fz {

// Backslashes become "/", and trailing "/" are removed (a lone "/" stays).
std::string normalizeSlashes(std::string path);
// The text before the last "/"; "/" when that is the first character; empty without a "/".
std::string parentFolder(const std::string& path);
// The text after the last "/", or all of path without one.
std::string lastComponent(const std::string& path);
// The text before the last "/" unless that "/" is the first character; otherwise path itself.
std::string cutLastComponent(const std::string& path);

// True when path names a folder (symbolic links followed).
bool isFolder(const std::string& path);

// The full path of the shared-library file that holds this code; empty when it cannot be told.
std::string modulePath();

// The plug-in folder for a DREL_PLUGIN_FOLDER value (null when unset) and the path of the
// plug-in's file: the variable when set and not empty, else the file's folder, or a macOS-style
// bundle's Resources folder, or the nearest of that folder and three above it that holds a
// "plugin.json", or the parent of a folder named "VST".
std::string findPluginFolder(const char* folderVariable, const std::string& libraryPath);

// findPluginFolder for this process, computed on the first call and then kept for the life of
// the process; safe when several threads ask at once.
const std::string& pluginFolder();

// pluginFolder + "/Content/" + relative (or "Content/" + relative when there is no plug-in folder).
std::string contentPath(const std::string& folder, std::string relative);

// Appends base followed by each of the folder names a library may be installed under.
void addLibraryCandidates(std::vector<std::string>& list, const std::string& base);

// The folders where the library is looked for, in order, for an FZ_SK_PATH value (nothing when
// unset) and a plug-in folder.
std::vector<std::string> libraryCandidates(const std::optional<std::string>& libraryVariable,
                                           const std::string& folder);

// The first candidate that is an existing folder, for this process's FZ_SK_PATH and plug-in
// folder; empty when there is none. FZ_SK_PATH is read at every call.
std::string locateLibrary();

}  // namespace fz
