// The scan of a library made by the test: which files count as banks, how they are named after
// their top-level folder, the depth limit, the sort and the Bank value that selects one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/LibraryScan.h"
#include "library/SelectBank.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"

using namespace fz;

namespace {

using fz::testing::bankText;
using fz::testing::markedProgram;

std::vector<std::string> namesOf(const PresetLibrary& library) {
  std::vector<std::string> names;
  for (const Bank& bank : library.banks) names.push_back(bank.name);
  return names;
}

PresetLibrary scanned(const std::string& root) {
  fz::testing::ScopedEnvironment variable("FZ_SK_PATH", root.c_str());
  PresetLibrary library;
  scanLibrary(library);
  return library;
}

TEST(LibraryScan, BanksAreNamedAfterTheirTopLevelFolderAndSorted) {
  fz::testing::TempFolder root;
  const std::string two = bankText({markedProgram("One", "0.1"), markedProgram("Two", "0.2")});
  root.write("A.skbnk", two);
  root.write("Drums/Kick.SKBNK", bankText({markedProgram("Kick", "0.3")}));
  root.write("Drums/Old/Snare.skprg", markedProgram("Snare", "0.4"));
  root.write("a/b/c/Deep.skbnk", two);
  root.write("a/b/c/d/TooDeep.skbnk", two);
  root.write(".hidden.skbnk", two);
  root.write(".git/Inside.skbnk", two);
  root.write("Pad.skbnk.bak", two);
  root.write(".skbnk", two);
  root.write("Empty.skbnk", "<Bank>no programs</Bank>");

  const PresetLibrary library = scanned(root.path());
  EXPECT_EQ(library.root, root.path());
  ASSERT_EQ(namesOf(library), (std::vector<std::string>{"A", "a / Deep", "Drums / Kick", "Drums / Snare"}));
  EXPECT_EQ(library.programCount, 2 + 2 + 1 + 1);
  EXPECT_EQ(library.banks[0].programNames, (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(library.banks[3].path, root.path("Drums/Old/Snare.skprg"));
  EXPECT_EQ(library.banks[3].programNames, (std::vector<std::string>{"Snare"}));
}

TEST(LibraryScan, NoLibrary) {
  fz::testing::TempFolder root;
  const PresetLibrary empty = scanned(root.path());
  EXPECT_EQ(empty.root, root.path());
  EXPECT_TRUE(empty.banks.empty());
  EXPECT_EQ(empty.programCount, 0);
  EXPECT_EQ(selectBank(empty, 0.5f), nullptr);
}

TEST(LibraryScan, BankFileNames) {
  struct Case {
    const char* name;
    bool bank;
  };
  const Case cases[] = {{"A.skbnk", true},        {"Kick.SKBNK", true},   {"x.SkPrG", true}, {".skbnk", false},
                        {".hidden.skbnk", false}, {"a.skbnk.bak", false}, {"skbnk", false},  {"a.wav", false}};
  for (const Case& c : cases) EXPECT_EQ(isBankFileName(c.name), c.bank) << c.name;
}

Bank named(const std::string& name, const std::string& path = "") { return Bank{name, path, {"P"}}; }

TEST(LibraryScan, NamesSortIgnoringCaseAndEqualNamesKeepTheirOrder) {
  EXPECT_TRUE(bankNameLess(named("Alpha"), named("beta")));
  EXPECT_FALSE(bankNameLess(named("beta"), named("Alpha")));
  EXPECT_TRUE(bankNameLess(named("abc"), named("ABCD")));
  EXPECT_FALSE(bankNameLess(named("ABC"), named("abc")));
  EXPECT_TRUE(bankNameLess(named("Z"), named("\xc3\xa4"))) << "bytes compare unsigned";

  fz::testing::TempFolder root;
  root.write("x/Same.skbnk", bankText({markedProgram("P", "0.5")}));
  root.write("X/same.skbnk", bankText({markedProgram("P", "0.5")}));
  root.write("X/SAME.skprg", markedProgram("P", "0.5"));
  // Found in listing order within each folder; the sort keeps that order for equal names.
  const PresetLibrary library = scanned(root.path());
  ASSERT_EQ(library.banks.size(), 3u);
  std::vector<std::string> unsorted;
  PresetLibrary listed;
  ScanWalk walk;
  scanFolder(listed, walk, root.path(), "", 0);
  for (const Bank& bank : listed.banks) unsorted.push_back(bank.path);
  std::vector<std::string> sorted;
  for (const Bank& bank : library.banks) sorted.push_back(bank.path);
  EXPECT_EQ(sorted, unsorted);
}

// Links back up the tree are not followed into a cycle; every other link is an ordinary folder,
// named and ordered as if it were one.
TEST(LibraryScan, LinksBackUpAreNotEnteredAgain) {
  fz::testing::TempFolder root;
  fz::testing::TempFolder elsewhere;
  root.write("lib/Top.skbnk", bankText({markedProgram("P", "0.5")}));
  root.write("lib/Drums/Kick.skbnk", bankText({markedProgram("P", "0.5")}));
  elsewhere.write("pads/Warm.skbnk", bankText({markedProgram("P", "0.5")}));
  for (int i = 0; i < 40; ++i) {
    std::filesystem::create_directory_symlink(root.path("lib"), root.path("lib/loop" + std::to_string(i)));
  }
  std::filesystem::create_directory_symlink(root.path("lib"), root.path("lib/Drums/up"));
  std::filesystem::create_directory_symlink(elsewhere.path("pads"), root.path("lib/Pads"));
  std::filesystem::create_directory_symlink(elsewhere.path("pads"), root.path("lib/Drums/Also"));

  const PresetLibrary library = scanned(root.path("lib"));
  EXPECT_EQ(namesOf(library), (std::vector<std::string>{"Drums / Kick", "Drums / Warm", "Pads / Warm", "Top"}));
  EXPECT_EQ(library.programCount, 4);
}

// A walk ends after its budget of folder entries, keeping the banks found until then.
TEST(LibraryScan, AWalkStopsAfterItsEntries) {
  fz::testing::TempFolder root;
  for (int i = 0; i < 30; ++i) root.write("B" + std::to_string(i) + ".skbnk", bankText({markedProgram("P", "0.5")}));
  root.write("sub/Inner.skbnk", bankText({markedProgram("P", "0.5")}));
  struct Case {
    size_t entries;
    size_t fewestBanks, mostBanks;  // the listing order decides which entries come first
  };
  // Every entry counts, "." and ".." too; the banks listed before the end stay.
  for (const Case& c : {Case{0, 0, 0}, Case{12, 9, 12}, Case{100, 31, 31}}) {
    PresetLibrary library;
    ScanWalk walk;
    walk.entriesLeft = c.entries;
    scanFolder(library, walk, root.path(), "", 0);
    EXPECT_GE(library.banks.size(), c.fewestBanks) << c.entries;
    EXPECT_LE(library.banks.size(), c.mostBanks) << c.entries;
  }
  EXPECT_EQ(kMaxScanEntries, 100000u);
}

TEST(SelectBank, BankValueToPosition) {
  PresetLibrary library;
  for (const char* name : {"a", "b", "c", "d", "e"}) library.banks.push_back(named(name));
  struct Case {
    float value;
    size_t position;
  };
  for (const Case& c : {Case{0.0f, 0}, Case{0.124f, 0}, Case{0.125f, 1}, Case{0.5f, 2}, Case{1.0f, 4}}) {
    EXPECT_EQ(selectBank(library, c.value), &library.banks[c.position]) << c.value;
  }
  library.banks.resize(1);
  for (float v : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(selectBank(library, v), &library.banks[0]);
}

}  // namespace
