// Loads VST 2 plug-ins that were built elsewhere (Debian's DPF and LSP packages) through the test
// host. They read and write our declarations of the effect record, the parameter property
// record, the time information and the MIDI event list, so a wrong size or offset shows up here.

#include <gtest/gtest.h>

#include <elf.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/vsthost/VstHost.h"
#include "vst2/Vst2.h"

// Static constructors of LSP's shared core allocate memory that it never frees; the core is
// unloaded before the leak check runs, so the allocations are recognised by the loader frame
// they were made under (the full stacks need slow unwinding).
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

using namespace fz;
namespace vst = drel::vst2;

namespace {

#if defined(__x86_64__)
constexpr uint16_t kOwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kOwnMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr uint16_t kOwnMachine = EM_ARM;
#else
#error "unknown machine"
#endif

// Whether the file is a shared library for the machine this test runs on. The peers come from
// Debian's packages for the build machine; the cross builds' tests cannot load them.
bool builtForThisMachine(const char* path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[20] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof(header))) return false;
  if (std::memcmp(header, ELFMAG, SELFMAG) != 0) return false;
  const auto machine = static_cast<uint16_t>(header[18] | (header[19] << 8));  // little-endian
  return machine == kOwnMachine;
}

struct Peer {
  const char* path;
  const char* effectName;
  const char* vendor;
  int32_t uniqueId;
  int32_t numParams;
  const char* firstParameterName;
  // What effGetParameterProperties gives for the first parameter.
  const char* firstPropertiesLabel;
  const char* firstPropertiesShortLabel;
  int32_t firstPropertiesFlags;
};

const Peer kPeers[] = {
    {"/usr/lib/vst/PingPongPan-vst.so", "Ping Pong Pan", "DISTRHO", vst::fourCharCode('D', 'P', 'P', 'P'), 2,
     "Frequency", "Frequency", "", 0},
    {"/usr/lib/vst/lsp-plugins/slap-delay-stereo.so", "Slapback Delay Stereo", "LSP VST",
     vst::fourCharCode('0', 'x', 'x', 'j'), 352, "bypass", "Bypass", "bypass", vst::kVstParameterIsSwitch},
};

std::string peerTestName(const testing::TestParamInfo<Peer>& info) {
  std::string name;
  for (const char* c = info.param.effectName; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

// A record with a guard area behind it: a plug-in that writes past the size we declare for the
// record changes the guard.
template <typename Record>
struct Guarded {
  static constexpr unsigned char kGuardByte = 0xA5;
  Record record;
  unsigned char guard[64];

  Guarded() {
    std::memset(static_cast<void*>(this), kGuardByte, sizeof(*this));
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
  }
  bool guardIntact() const {
    for (unsigned char byte : guard)
      if (byte != kGuardByte) return false;
    return true;
  }
};

class PeerPluginTest : public testing::TestWithParam<Peer> {
 protected:
  void SetUp() override {
    if (!builtForThisMachine(GetParam().path)) GTEST_SKIP() << GetParam().path << " is not installed for this machine";
    std::string error;
    plugin = vsthost::LoadedPlugin::load(GetParam().path, &error);
    ASSERT_NE(plugin, nullptr) << error;
    plugin->start(48000.0, 256);
  }

  // Renders a short decaying tone burst and returns the output.
  std::vector<float> renderBurst(double seconds, std::vector<float>* right = nullptr) {
    const auto frames = static_cast<size_t>(seconds * 48000.0);
    std::vector<float> in(frames);
    for (size_t n = 0; n < frames; ++n)
      in[n] = static_cast<float>(0.5 * std::exp(-static_cast<double>(n) / 4800.0) *
                                 std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(n) / 48000.0));
    std::vector<float> outLeft, outRight;
    plugin->processStereo(in, in, outLeft, outRight, 256);
    if (right) *right = outRight;
    return outLeft;
  }

  std::unique_ptr<vsthost::LoadedPlugin> plugin;
};

TEST_P(PeerPluginTest, EffectRecordAndNames) {
  const Peer& peer = GetParam();
  const vst::AEffect* effect = plugin->effect();
  EXPECT_EQ(effect->magic, vst::kEffectMagic);
  EXPECT_EQ(effect->uniqueID, peer.uniqueId);
  EXPECT_EQ(effect->numParams, peer.numParams);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_NE(effect->flags & vst::effFlagsCanReplacing, 0);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_NE(effect->setParameter, nullptr);
  EXPECT_NE(effect->getParameter, nullptr);

  EXPECT_EQ(plugin->effectName(), peer.effectName);
  EXPECT_EQ(plugin->vendorString(), peer.vendor);
  EXPECT_EQ(plugin->parameterName(0), peer.firstParameterName);
  for (int32_t i = 0; i < plugin->numParams(); ++i) {
    EXPECT_FALSE(plugin->parameterName(i).empty()) << "parameter " << i;
    EXPECT_FALSE(plugin->parameterDisplay(i).empty()) << "parameter " << i;
  }
}

TEST_P(PeerPluginTest, ParameterRoundTripChangesDisplay) {
  const int32_t last = plugin->numParams() - 1;
  plugin->setParameter(last, 0.0f);
  const std::string low = plugin->parameterDisplay(last);
  plugin->setParameter(last, 1.0f);
  EXPECT_NEAR(plugin->getParameter(last), 1.0f, 1e-6f);
  EXPECT_NE(plugin->parameterDisplay(last), low);
}

TEST_P(PeerPluginTest, ProcessesAudio) {
  std::vector<float> right;
  const std::vector<float> left = renderBurst(0.25, &right);
  double energy = 0.0;
  for (size_t n = 0; n < left.size(); ++n) {
    ASSERT_TRUE(std::isfinite(left[n]) && std::isfinite(right[n])) << "sample " << n;
    energy += static_cast<double>(left[n]) * left[n] + static_cast<double>(right[n]) * right[n];
  }
  EXPECT_GT(energy, 1.0);
}

TEST_P(PeerPluginTest, ParameterPropertiesFitOurRecord) {
  Guarded<vst::VstParameterProperties> first;
  ASSERT_EQ(plugin->dispatch(vst::effGetParameterProperties, 0, 0, &first.record), 1);
  EXPECT_STREQ(first.record.label, GetParam().firstPropertiesLabel);
  EXPECT_STREQ(first.record.shortLabel, GetParam().firstPropertiesShortLabel);
  EXPECT_EQ(first.record.flags, GetParam().firstPropertiesFlags);

  for (int32_t index = 0; index < plugin->numParams(); ++index) {
    Guarded<vst::VstParameterProperties> properties;
    const intptr_t answer = plugin->dispatch(vst::effGetParameterProperties, index, 0, &properties.record);
    ASSERT_TRUE(properties.guardIntact()) << "parameter " << index;
    if (answer == 0) continue;
    EXPECT_LT(strnlen(properties.record.label, sizeof(properties.record.label)), sizeof(properties.record.label));
    if (properties.record.flags & vst::kVstParameterUsesIntegerMinMax) {
      EXPECT_LE(properties.record.minInteger, properties.record.maxInteger) << "parameter " << index;
    }
  }
}

TEST_P(PeerPluginTest, ChunkRestoresParameter) {
  if ((plugin->effect()->flags & vst::effFlagsProgramChunks) == 0) {
    EXPECT_TRUE(plugin->getChunk().empty());
    return;
  }
  const int32_t last = plugin->numParams() - 1;
  plugin->setParameter(last, 1.0f);
  const float saved = plugin->getParameter(last);
  const std::vector<uint8_t> chunk = plugin->getChunk();
  ASSERT_FALSE(chunk.empty());

  plugin->setParameter(last, 0.0f);
  ASSERT_NE(plugin->getParameter(last), saved);
  plugin->setChunk(chunk);
  EXPECT_NEAR(plugin->getParameter(last), saved, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Debian, PeerPluginTest, testing::ValuesIn(kPeers), peerTestName);

// Null when the peer is not installed for this machine; a peer that is there must load.
std::unique_ptr<vsthost::LoadedPlugin> loadPeer(const char* path) {
  if (!builtForThisMachine(path)) return nullptr;
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(path, &error);
  EXPECT_NE(plugin, nullptr) << error;
  if (plugin) plugin->start(48000.0, 256);
  return plugin;
}

size_t loudestSample(const std::vector<float>& samples) {
  size_t loudest = 0;
  for (size_t n = 0; n < samples.size(); ++n)
    if (std::fabs(samples[n]) > std::fabs(samples[loudest])) loudest = n;
  return loudest;
}

// The slapback delay set to one beat and synchronised to the host: the echo of an impulse comes
// one beat of the host's tempo later, so the tempo was read from our time information record.
TEST(PeerTimeInfo, TempoSyncedEchoFollowsHostTempo) {
  constexpr int32_t kSync = 6, kDryMute = 11, kFirstLineMode = 16, kFirstLineFraction = 24;
  for (double tempo : {100.0, 150.0}) {
    auto plugin = loadPeer("/usr/lib/vst/lsp-plugins/slap-delay-stereo.so");
    if (!plugin) GTEST_SKIP() << "the slapback delay is not installed for this machine";
    plugin->transport.tempo = tempo;
    plugin->transport.playing = true;
    plugin->setParameter(kSync, 1.0f);
    plugin->setParameter(kDryMute, 1.0f);
    plugin->setParameter(kFirstLineMode, 1.0f);        // "Notes"
    plugin->setParameter(kFirstLineFraction, 0.125f);  // a quarter of a bar
    ASSERT_EQ(plugin->parameterDisplay(kFirstLineFraction), "0.25");

    std::vector<float> impulse(34000, 0.0f), left, right;
    impulse[0] = 1.0f;
    plugin->processStereo(impulse, impulse, left, right, 256);
    EXPECT_EQ(loudestSample(left), static_cast<size_t>(48000.0 * 60.0 / tempo)) << tempo << " BPM";
    EXPECT_EQ(plugin->hostCallCounts[vst::audioMasterGetTime], (34000 + 255) / 256);
  }
}

// A small synthesizer: a note-on sent through our event list starts sounding at its deltaFrames.
TEST(PeerMidi, NoteStartsAtItsDeltaFrames) {
  auto plugin = loadPeer("/usr/lib/vst/Kars-vst.so");
  if (!plugin) GTEST_SKIP() << "the synthesizer is not installed for this machine";
  ASSERT_NE(plugin->effect()->flags & vst::effFlagsIsSynth, 0);
  ASSERT_GE(plugin->numOutputs(), 1);

  std::vector<float> silence(256, 0.0f), left, right;
  plugin->processStereo(silence, silence, left, right, 256);
  EXPECT_EQ(left[loudestSample(left)], 0.0f);

  plugin->sendMidi({{100, 0x90, 60, 100}});
  plugin->processStereo(silence, silence, left, right, 256);
  size_t firstSound = 0;
  while (firstSound < left.size() && left[firstSound] == 0.0f) ++firstSound;
  EXPECT_EQ(firstSound, 100u);
}

}  // namespace
