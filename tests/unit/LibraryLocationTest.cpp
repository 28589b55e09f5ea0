// Where the plug-in's folder and the preset library are: the path helpers, the plug-in folder
// from the variable, a bundle, a marker file or a "VST" folder, and the library candidates in
// their order, neighbours included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/LibraryLocation.h"
#include "tests/support/TempFolder.h"

using namespace fz;

namespace {

using fz::testing::TempFolder;

TEST(LibraryLocation, PathHelpers) {
  struct Case {
    const char* path;
    const char* normalized;
    const char* parent;
    const char* last;
    const char* cut;
  };
  const Case cases[] = {
      {"/opt/x/plugins\\fx/", "/opt/x/plugins/fx", "/opt/x/plugins", "fx", "/opt/x/plugins"},
      {"/usb", "/usb", "/", "usb", "/usb"},
      {"//", "/", "/", "", "/"},
      {"fx", "fx", "", "fx", "fx"},
      {"a/b", "a/b", "a", "b", "a"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const std::string normalized = normalizeSlashes(c.path);
    EXPECT_EQ(normalized, c.normalized) << c.path;
    EXPECT_EQ(parentFolder(normalized), c.parent) << c.path;
    EXPECT_EQ(lastComponent(normalized), c.last) << c.path;
    EXPECT_EQ(cutLastComponent(normalized), c.cut) << c.path;
  }
  EXPECT_EQ(contentPath("/p/fx", "\\Skitter_Presets/"), "/p/fx/Content/Skitter_Presets");
  EXPECT_EQ(contentPath("/p/fx", "//x"), "/p/fx/Content/x");
  EXPECT_EQ(contentPath("", "Skitter_Presets"), "Content/Skitter_Presets");
}

TEST(LibraryLocation, PluginFolderFromTheVariable) {
  EXPECT_EQ(findPluginFolder("/opt/x/plugins\\fx/", "/elsewhere/fx.so"), "/opt/x/plugins/fx");
  TempFolder root;
  const std::string file = root.path("lib/fx.so");
  EXPECT_EQ(findPluginFolder("", file), root.path("lib")) << "an empty variable is ignored";
  EXPECT_EQ(findPluginFolder(nullptr, "fx.so"), "") << "a file name without a folder";
}

TEST(LibraryLocation, PluginFolderFromTheFileLocation) {
  TempFolder root;
  const std::string plugin = root.path("host/VST/fx.so");
  EXPECT_EQ(findPluginFolder(nullptr, plugin), root.path("host")) << "the parent of a VST folder";
  root.write("host/VST/plugin.json", "{}");
  EXPECT_EQ(findPluginFolder(nullptr, plugin), root.path("host/VST")) << "the marker wins";

  EXPECT_EQ(findPluginFolder(nullptr, root.path("Fx.vst/Contents/MacOS/fx.so")),
            root.path("Fx.vst/Contents/Resources"));

  // The file's folder and three above it are searched for the marker, not a fourth.
  root.write("deep/plugin.json", "{}");
  EXPECT_EQ(findPluginFolder(nullptr, root.path("deep/a/b/c/fx.so")), root.path("deep"));
  EXPECT_EQ(findPluginFolder(nullptr, root.path("deep/a/b/c/d/fx.so")), root.path("deep/a/b/c/d"));

  // A marker that is not a regular file does not count, and looking at it does not block.
  root.makeFifo("fifo/plugin.json");
  root.makeFolder("folder/plugin.json");
  EXPECT_EQ(findPluginFolder(nullptr, root.path("fifo/fx.so")), root.path("fifo"));
  EXPECT_EQ(findPluginFolder(nullptr, root.path("folder/VST/fx.so")), root.path("folder"));
}

std::vector<std::string> under(const std::string& base) {
  std::vector<std::string> list;
  addLibraryCandidates(list, base);
  return list;
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> groups) {
  std::vector<std::string> all;
  for (auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

TEST(LibraryLocation, CandidatesInOrderWithTheNeighboursOfTheBase) {
  TempFolder root;
  root.makeFolder("media/usb1/Plugins/fx");
  root.makeFolder("media/usb2");
  root.makeFolder("media/.hidden");
  const std::string folder = root.path("media/usb1/Plugins/fx");
  EXPECT_EQ(under("/b"), (std::vector<std::string>{"/b/Skitter_Presets", "/b/Skitter/Skitter_Presets",
                                                   "/b/VST Sound Banks/Skitter_Presets", "/b/VST Sound Banks/Skitter",
                                                   "/b/Expansions/Skitter_Presets"}));
  EXPECT_EQ(libraryCandidates(std::string("/from/variable"), folder),
            joined({{"/from/variable", folder + "/Content/Skitter_Presets"},
                    under(root.path("media/usb1")),
                    under(root.path("media/usb2"))}));
  EXPECT_EQ(libraryCandidates(std::string(), folder).front(), "") << "defined but empty still comes first";
  EXPECT_EQ(libraryCandidates(std::nullopt, folder).front(), folder + "/Content/Skitter_Presets");
}

TEST(LibraryLocation, CandidatesWithoutNeighboursOrPluginFolder) {
  EXPECT_EQ(libraryCandidates(std::nullopt, "/usb/fx"), joined({{"/usb/fx/Content/Skitter_Presets"}, under("/usb")}));
  EXPECT_EQ(libraryCandidates(std::nullopt, ""), (std::vector<std::string>{"Content/Skitter_Presets"}));
}

TEST(LibraryLocation, OnlyExistingFoldersCount) {
  TempFolder root;
  EXPECT_TRUE(isFolder(root.makeFolder("lib")));
  EXPECT_FALSE(isFolder(root.write("file", "x")));
  EXPECT_FALSE(isFolder(root.makeFifo("fifo")));
  EXPECT_FALSE(isFolder(root.path("missing")));
  EXPECT_FALSE(isFolder(""));
  {
    fz::testing::ScopedEnvironment library("FZ_SK_PATH", root.path("lib").c_str());
    EXPECT_EQ(locateLibrary(), root.path("lib"));
  }
  {
    fz::testing::ScopedEnvironment library("FZ_SK_PATH", root.path("file").c_str());
    EXPECT_NE(locateLibrary(), root.path("file"));
  }
}

TEST(LibraryLocation, ModulePathNamesTheFileThatHoldsTheCode) {
  EXPECT_EQ(lastComponent(modulePath()), "frizzet_unit_tests");
  EXPECT_EQ(&pluginFolder(), &pluginFolder()) << "computed once";
}

}  // namespace
