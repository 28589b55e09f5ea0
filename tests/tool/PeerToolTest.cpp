// frizzet-host on VST 2 plug-ins built elsewhere (Debian's DPF and LSP packages): rendering,
// parameters by name, and program files with parameter values (DPF) and with a chunk (LSP).
// The peers are x86-64 files; where they are missing the tests are skipped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tool/PresetBytes.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

using tooltest::readBytes;
using tooltest::ToolResult;

struct Peer {
  const char* path;
  const char* kind;  // what its program files hold: "FxCk" or "FPCh"
  const char* id;
  const char* setting;  // a parameter by name with a value typed as its display shows it
};

const Peer kPeers[] = {
    {"/usr/lib/vst/MaBitcrush-vst.so", "FxCk", "DMbc", "resolution=3"},
    {"/usr/lib/vst/lsp-plugins/slap-delay-stereo.so", "FPCh", "0xxj", "g_out=-6 dB"},
};

class PeerTool : public ::testing::TestWithParam<Peer> {
 protected:
  void SetUp() override {
    if (access(GetParam().path, R_OK) != 0) GTEST_SKIP() << GetParam().path << " is not installed";
  }

  ToolResult tool(std::vector<std::string> arguments) {
    // LSP's core keeps allocations from its static constructors until it is unloaded; they are
    // recognised by the loader frame they were made under, which needs the full stacks.
    return tooltest::runTool(arguments, folder.path(), {"ASAN_OPTIONS=fast_unwind_on_malloc=0"});
  }

  std::string render(const std::string& name, std::vector<std::string> options) {
    const std::string out = folder.path(name);
    std::vector<std::string> arguments{"render", GetParam().path, "--quiet", "--seconds", "0.5", "--out", out};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolResult result = tool(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    return out;
  }

  fz::testing::TempFolder folder;
};

TEST_P(PeerTool, RendersWithAParameterSetByNameAndReadsBackItsProgramFile) {
  const std::string preset = folder.path("saved.fxp");
  const std::vector<uint8_t> plain = readBytes(render("plain.wav", {}));
  const std::vector<uint8_t> set = readBytes(render("set.wav", {"--set", GetParam().setting, "--save-preset", preset}));
  EXPECT_FALSE(plain.empty());
  EXPECT_NE(set, plain);

  const std::vector<uint8_t> bytes = readBytes(preset);
  ASSERT_GT(bytes.size(), 56u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CcnK");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), GetParam().kind);
  EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), GetParam().id);
  EXPECT_EQ(readBytes(render("loaded.wav", {"--preset", preset})), set);
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerTool, ::testing::ValuesIn(kPeers),
                         [](const ::testing::TestParamInfo<Peer>& peer) { return std::string(peer.param.id); });

TEST(PeerToolBank, LoadsABankFileWrittenFromTheLayout) {
  const char* plugin = kPeers[0].path;
  if (access(plugin, R_OK) != 0) GTEST_SKIP() << plugin << " is not installed";
  fz::testing::TempFolder folder;
  // MaBitcrush has one program and one parameter, Resolution: the same value through --set and
  // through a bank file gives the same render.
  const std::string reference = folder.path("reference.fxp");
  ASSERT_EQ(
      tooltest::runTool({"render", plugin, "--seconds", "0.1", "--set", "resolution=3", "--save-preset", reference},
                        folder.path())
          .status,
      0);
  const std::vector<uint8_t> saved = readBytes(reference);
  ASSERT_EQ(saved.size(), 60u);
  const std::vector<uint8_t> value(saved.end() - 4, saved.end());
  tooltest::BigEndianBytes program;
  program.text("FxCk").i32(1).text("DMbc").i32(256).i32(1).padded("From a bank", 28).raw(value);
  const std::string bank = folder.path("bank.fxb");
  tooltest::writeBytes(bank, tooltest::valuesBank("DMbc", 256, 0, {tooltest::container(program.data())}));

  const std::string viaSet = folder.path("set.wav"), viaBank = folder.path("bank.wav");
  ASSERT_EQ(
      tooltest::runTool({"render", plugin, "--seconds", "0.5", "--set", "resolution=3", "--out", viaSet}, folder.path())
          .status,
      0);
  const ToolResult loaded =
      tooltest::runTool({"render", plugin, "--seconds", "0.5", "--preset", bank, "--out", viaBank}, folder.path());
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(readBytes(viaBank), readBytes(viaSet));
}

}  // namespace
