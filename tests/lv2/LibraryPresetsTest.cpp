// The preset library as LV2 presets (frizzet-host lv2-presets) in a host built on liblilv: every
// readable program becomes a preset of both plug-ins, in a bank per library bank and under its own
// name, however the files name it; what cannot be read is passed over with a message; and a
// preset applied sounds, bit for bit, like the program loaded through the VST 2 edition's Bank and
// Program.

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/presets/presets.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "library/LibraryScan.h"
#include "params/ParameterLayout.h"
#include "tests/lv2/LilvBundle.h"
#include "tests/lv2/TwinRender.h"
#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

using fz::testing::bankText;
using fz::testing::markedProgram;
using lilvtest::Bundle;

// A library as it comes from a stick: names that need quoting and escaping, or are no UTF-8,
// programs the scan lists but that cannot be read, a bank of more programs than a bank holds, a
// 3 GB file, a pipe and links back up the tree.
struct HostileLibrary {
  HostileLibrary() {
    folder.write("lib/Drums.skbnk",
                 bankText({markedProgram("Kick \"Big\" \\ one", "0.25"), markedProgram("Snare\nline", "0.75")}));
    folder.write("lib/Keys/Bells.skbnk", bankText({markedProgram("Bell", "0.6")}));
    folder.write("lib/W\xE9ird - name.skbnk", bankText({markedProgram("Bad\x01 \xFF utf", "0.4")}));
    // Programs the scan lists but that cannot be read: they have no scene. The first bank, "Drums",
    // reads, so that its first program is read as the plug-in's first selection.
    const std::string noScene = fz::testing::programContent("No Scene", fz::testing::element("MasterVolume", "0.3"));
    folder.write("lib/Unreadable.skbnk", bankText({noScene}));
    folder.write("lib/Mixed.skbnk", bankText({markedProgram("Fine", "0.3"), noScene}));
    EXPECT_EQ(mkfifo(folder.path("lib/Pipe.skbnk").c_str(), 0600), 0);  // a file that never ends
    std::vector<std::string> many;
    for (int k = 1; k <= 20; ++k) many.push_back(markedProgram("Many " + std::to_string(k), "0.5"));
    folder.write("lib/Many.skbnk", bankText(many));
    const std::string huge = folder.write("lib/Huge.skbnk", bankText({markedProgram("H", "0.5")}));
    EXPECT_EQ(truncate(huge.c_str(), static_cast<off_t>(uint64_t{3} << 30)), 0);
    for (int i = 0; i < 3; ++i)
      std::filesystem::create_directory_symlink(folder.path("lib"), folder.path("lib/loop" + std::to_string(i)));
    result = tooltest::runTool({"lv2-presets", folder.path("lib"), folder.path("Library.lv2")}, folder.path());
  }
  std::string bundle() const { return folder.path("Library.lv2/"); }

  fz::testing::TempFolder folder;
  tooltest::ToolResult result;
};

std::string bankLabelOf(Bundle& bundle, const LilvNode* preset) {
  LilvNode* bank = lilv_world_get(bundle.world, preset, bundle.node(LV2_PRESETS__bank), nullptr);
  const std::string label = bank != nullptr ? bundle.label(bank) : "";
  lilv_node_free(bank);
  return label;
}

bool isLibraryPreset(const LilvNode* preset) {
  return std::string(lilv_node_as_uri(preset)).find(":library:") != std::string::npos;
}

TEST(LilvPresets, TheLibraryBecomesPresetsOfBothPlugInsInABankPerLibraryBank) {
  const HostileLibrary library;
  ASSERT_EQ(library.result.status, 0) << library.result.err;
  for (const char* message : {"program 1 of bank \"Unreadable\" passed over", "bank \"Unreadable\" passed over: none",
                              "program 2 of bank \"Mixed\" passed over"})
    EXPECT_NE(library.result.err.find(message), std::string::npos) << library.result.err;

  std::multiset<std::string> expected{"Kick \"Big\" \\ one\tDrums", "Snare\nline\tDrums", "Bell\tKeys / Bells",
                                      "Fine\tMixed", "Bad\xEF\xBF\xBD \xEF\xBF\xBD utf\tW\xEF\xBF\xBDird - name"};
  for (int k = 1; k <= 16; ++k) expected.insert("Many " + std::to_string(k) + "\tMany");
  for (const char* plugin : {drel::lv2::uri::plugin, drel::lv2::uri::performPlugin}) {
    SCOPED_TRACE(plugin);
    Bundle bundle(plugin, library.bundle());
    ASSERT_NE(bundle.plugin, nullptr);
    std::multiset<std::string> found;
    size_t factory = 0;
    for (const LilvNode* preset : bundle.presets) {
      if (!isLibraryPreset(preset)) {
        ++factory;
        continue;
      }
      found.insert(bundle.label(preset) + "\t" + bankLabelOf(bundle, preset));
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(factory, 13u) << "the bundle's own presets stay as they are";
  }
}

// The Bank value that selects a bank of the library, as a host's user sets it.
float bankValue(const std::string& name) {
  PresetLibrary library;
  scanLibrary(library);
  for (size_t k = 0; k < library.banks.size(); ++k) {
    if (library.banks[k].name == name) return static_cast<float>(k) / static_cast<float>(library.banks.size() - 1);
  }
  ADD_FAILURE() << "no bank " << name;
  return 0.0f;
}

// As frizzet-host --program 1 --library-bank NAME --library-program N does it: the first program,
// then Bank and Program, and a wait until Loaded moves on.
void loadThroughBankAndProgram(vsthost::LoadedPlugin& vst, float bank, int32_t program) {
  vst.setProgram(0);
  const float before = vst.getParameter(param::loaded);
  vst.setParameter(param::bank, bank);
  vst.setParameter(param::program,
                   lv2host::parameterTable().descriptor(param::program).toNormalized(static_cast<float>(program)));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (vst.getParameter(param::loaded) == before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_NE(vst.getParameter(param::loaded), before) << "the program did not load";
}

TEST(LilvPresets, ALibraryPresetSoundsLikeTheProgramLoadedThroughTheVst2EditionsBankAndProgram) {
  const HostileLibrary library;
  ASSERT_EQ(library.result.status, 0) << library.result.err;
  const fz::testing::ScopedEnvironment variable("FZ_SK_PATH", library.folder.path("lib").c_str());
  struct Case {
    const char* bank;
    int32_t program;
    const char* label;
  };
  for (const char* plugin : {drel::lv2::uri::plugin, drel::lv2::uri::performPlugin}) {
    Bundle bundle(plugin, library.bundle());
    ASSERT_NE(bundle.plugin, nullptr);
    for (const Case c :
         {Case{"Drums", 2, "Snare\nline"}, Case{"Keys / Bells", 1, "Bell"}, Case{"Many", 16, "Many 16"}}) {
      SCOPED_TRACE(std::string(plugin) + ", " + c.label);
      const LilvNode* preset = nullptr;
      for (const LilvNode* candidate : bundle.presets) {
        if (isLibraryPreset(candidate) && bundle.label(candidate) == c.label) preset = candidate;
      }
      ASSERT_NE(preset, nullptr);
      lv2host::TwinScene scene;
      scene.sampleRate = lilvtest::kLilvRate;
      scene.frames = 24000;
      scene.hostPlaying = true;
      scene.notes = {{2, 0x90}};  // the programs wait for a note (Latch)
      const float bank = bankValue(c.bank);
      const lv2host::Renders renders = lv2host::renderTwins(
          scene, [&](vsthost::LoadedPlugin& vst) { loadThroughBankAndProgram(vst, bank, c.program); },
          [&](lv2host::Host& host) {
            lilvtest::LilvMade made = bundle.instantiate(host);
            LilvState* state = lilv_state_new_from_world(bundle.world, host.urids.mapFeature(), preset);
            lilvtest::restore(state, host, made, true, false, bundle.perform);
            lilv_state_free(state);
            return std::move(made.host);
          });
      EXPECT_TRUE(lv2host::hasSound(renders.vst));
      EXPECT_EQ(lv2host::firstDifference(renders), -1);
    }
  }
}

TEST(LilvPresets, TheLibraryPresetsCommandRefusesWhatItCannotUse) {
  fz::testing::TempFolder folder;
  folder.write("empty/readme.txt", "no banks here");
  folder.write("file.lv2", "a file, not a folder");
  folder.write("lib/A.skbnk", bankText({markedProgram("A", "0.5")}));
  folder.write("unreadable/B.skbnk",
               bankText({fz::testing::programContent("No Scene", fz::testing::element("MasterVolume", "0.3"))}));
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  for (const Case& c : {Case{{"lv2-presets", folder.path("empty"), folder.path("Out.lv2")}, "no preset library"},
                        Case{{"lv2-presets", folder.path("none"), folder.path("Out.lv2")}, "does not exist"},
                        Case{{"lv2-presets", folder.path("unreadable"), folder.path("Out.lv2")}, "can be read"},
                        Case{{"lv2-presets", folder.path("lib"), folder.path("file.lv2")}, "is not a folder"}}) {
    const tooltest::ToolResult result = tooltest::runTool(c.arguments, folder.path());
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path("Out.lv2"))) << "a refused command leaves nothing";
}

}  // namespace
