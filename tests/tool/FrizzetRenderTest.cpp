// frizzet-host end to end on the built Frizzet: audio files in and out, host simulation,
// parameters, preset files, the preset library and the pattern grid.

#include <gtest/gtest.h>

#include <cairo.h>
#include <sndfile.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/SkitterFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/tool/PresetBytes.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

using tooltest::readAudio;
using tooltest::readBytes;
using tooltest::runTool;
using tooltest::ToolResult;

constexpr int32_t kFrizzetVersion = 1000;

class FrizzetTool : public ::testing::Test {
 protected:
  ToolResult tool(std::vector<std::string> arguments) { return runTool(arguments, folder.path()); }

  // Renders into NAME in the test's folder; fails the test unless the tool succeeds.
  std::string render(const std::string& name, std::vector<std::string> options) {
    const std::string out = folder.path(name);
    std::vector<std::string> arguments{"render", FRIZZET_PLUGIN_PATH, "--quiet", "--out", out};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolResult result = tool(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    return out;
  }

  std::string input(const std::string& name, int rate, int channels, double seconds) {
    const std::string path = folder.path(name);
    tooltest::writeTestInput(path, rate, channels, seconds);
    return path;
  }

  fz::testing::TempFolder folder;
};

// The first index from which two renders differ; their length when they never do.
size_t firstDifference(const tooltest::AudioFileData& a, const tooltest::AudioFileData& b) {
  const size_t channels = static_cast<size_t>(a.channels);
  const auto mismatch =
      std::mismatch(a.interleaved.begin(), a.interleaved.end(), b.interleaved.begin(), b.interleaved.end());
  return static_cast<size_t>(mismatch.first - a.interleaved.begin()) / channels;
}

TEST_F(FrizzetTool, OutputIsInputPlusTailAtTheInputsRateAndLayout) {
  struct Case {
    int rate;
    int channels;
    double tail;
  };
  for (const Case& c : {Case{44100, 1, 0.25}, Case{96000, 2, 0.5}, Case{48000, 2, 0.0}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
    const std::string in = input("in.wav", c.rate, c.channels, 0.5);
    const auto out = readAudio(render("out.wav", {"--input", in, "--tail", std::to_string(c.tail)}));
    EXPECT_EQ(out.sampleRate, c.rate);
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.frames(), static_cast<size_t>(c.rate / 2) + static_cast<size_t>(std::lround(c.tail * c.rate)));
  }
}

TEST_F(FrizzetTool, AnAutomaticTailIsTheOneThePlugInReports) {
  // Frizzet reports no tail, so the output is as long as the input.
  const std::string in = input("in.wav", 48000, 2, 0.5);
  const std::string out = folder.path("out.wav");
  const ToolResult result = tool({"render", FRIZZET_PLUGIN_PATH, "--input", in, "--tail", "auto", "--out", out});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Rendered 0.50 s (with 0.00 s tail, as the plug-in reports)"), std::string::npos)
      << result.out;
  EXPECT_EQ(readAudio(out).frames(), 24000u);
}

TEST_F(FrizzetTool, OutputFormatFollowsTheExtensionTheBitDepthAndTheChannels) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int format;
    int channels;
  };
  const std::string mono = input("mono.wav", 48000, 1, 0.25);
  const std::vector<Case> cases{
      {"out.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
      {"out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2},
      {"out.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2},
      {"out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
      {"out.wav", {"--bit-depth", "16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
      {"out.wav", {"--bit-depth", "24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
      {"out.wav", {"--bit-depth", "32"}, SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2},
      {"out.aiff", {"--float"}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2},
      {"out.flac", {"--bit-depth", "16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
      {"out.wav", {"--channels", "1"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
      {"out.wav", {"--input", mono}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
      {"out.wav", {"--input", mono, "--channels", "2"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options{"--seconds", "0.25"};
    if (!c.options.empty() && c.options[0] == "--input") options.clear();
    options.insert(options.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(std::string(c.name) + " " + (c.options.empty() ? "" : c.options.back()));
    const auto out = readAudio(render(c.name, options));
    EXPECT_EQ(out.format, c.format);
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.frames(), 12000u);
  }
}

TEST_F(FrizzetTool, OneChannelIsTheMeanOfBothOutputsAndAMonoInputFeedsBoth) {
  const std::string mono = input("mono.wav", 48000, 1, 0.5);
  // Panned towards the left, so the two outputs differ.
  const auto stereo = readAudio(render("stereo.wav", {"--input", mono, "--channels", "2", "--set", "pan=0.2"}));
  const auto mixed = readAudio(render("mixed.wav", {"--input", mono, "--set", "pan=0.2"}));
  ASSERT_EQ(stereo.frames(), mixed.frames());
  size_t differing = 0;
  for (size_t n = 0; n < mixed.frames(); ++n) {
    EXPECT_EQ(mixed.interleaved[n], 0.5f * (stereo.interleaved[2 * n] + stereo.interleaved[2 * n + 1]));
    differing += stereo.interleaved[2 * n] != stereo.interleaved[2 * n + 1] ? 1 : 0;
  }
  EXPECT_GT(differing, 0u);
}

TEST_F(FrizzetTool, ReadsStandardInputAndWritesStandardOutput) {
  const std::string in = input("in.wav", 44100, 2, 0.5);
  const std::string file = render("file.wav", {"--input", in, "--bit-depth", "16"});
  const ToolResult piped = runTool({"render", FRIZZET_PLUGIN_PATH, "--input", "-", "--out", "-", "--bit-depth", "16"},
                                   folder.path(), {}, in);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(std::vector<uint8_t>(piped.out.begin(), piped.out.end()) == readBytes(file));
  // The report goes to standard error, where it does not mix with the audio.
  EXPECT_NE(piped.err.find("Output left: peak"), std::string::npos) << piped.err;
  EXPECT_NE(piped.err.find("Wrote standard output"), std::string::npos) << piped.err;
}

TEST_F(FrizzetTool, TheSameArgumentsGiveTheSameFile) {
  const std::vector<std::string> options{"--program",  "11",       "--seconds",        "1",   "--tail",       "0.5",
                                         "--automate", "mix=50@1", "--time-signature", "7/8", "--start-beat", "1.5",
                                         "--block",    "300"};
  EXPECT_EQ(readBytes(render("a.wav", options)), readBytes(render("b.wav", options)));
}

TEST_F(FrizzetTool, SetTakesChoiceNamesAndNumbers) {
  const ToolResult grid = tool({"pattern", FRIZZET_PLUGIN_PATH, "--set", "trigger=Latch", "--set", "Beats=2", "--set",
                                "6=3", "--set", "loop=Off"});
  ASSERT_EQ(grid.status, 0) << grid.err;
  EXPECT_NE(grid.out.find("2 beats of 3 steps (6 steps), loop off, swing 0.00, trigger Latch"), std::string::npos)
      << grid.out;

  // A Mix of 0 % passes the input through unchanged.
  const std::string in = input("in.wav", 48000, 2, 0.5);
  const auto dry = readAudio(render("dry.wav", {"--input", in, "--set", "mix=0"}));
  EXPECT_EQ(dry.interleaved, readAudio(in).interleaved);
}

TEST_F(FrizzetTool, AutomationChangesTheOutputFromTheBlockOfItsBeat) {
  const auto plain = readAudio(render("plain.wav", {"--seconds", "2"}));
  const auto automated = readAudio(render("automated.wav", {"--seconds", "2", "--automate", "volume=50@2"}));
  // Beat 2 at 120 BPM is frame 48000, in the block of 512 frames that starts at 47616.
  const size_t difference = firstDifference(plain, automated);
  EXPECT_GE(difference, 47616u);
  EXPECT_LT(difference, 47616u + 512u);
}

TEST_F(FrizzetTool, AnAutomationFileRendersAsTheSameAutomationOnTheCommandLine) {
  struct Case {
    const char* what;
    const char* file;
    std::vector<std::string> automate;
  };
  // At 120 BPM a second is two beats.
  const std::vector<Case> cases{
      {"a linear lane in seconds",
       R"({"lanes": [{"parameter": "mix", "time": "seconds",
                      "keyframes": [{"at": 0.5, "value": 0}, {"at": 1.5, "value": "1"}]}]})",
       {"mix=0@1..1@3"}},
      {"a lane of three keyframes, in beats by default",
       R"({"lanes": [{"parameter": "mix", "keyframes": [{"at": 1, "value": "0"}, {"at": 2, "value": "1"},
                                                        {"at": 3.5, "value": "0.25"}]}]})",
       {"mix=0@1..1@2", "mix=1@2..0.25@3.5"}},
      {"steps of two lanes",
       R"({"lanes": [{"parameter": "mix", "shape": "step", "keyframes": [{"at": 1, "value": "0"}, {"at": 3, "value": "1"}]},
                     {"parameter": "trigger", "time": "seconds", "shape": "step", "keyframes": [{"at": 0.25, "value": "Free"}]}]})",
       {"mix=0@1", "mix=1@3", "trigger=Free@0.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = folder.write("automation.json", c.file);
    std::vector<std::string> options{"--seconds", "2", "--program", "6", "--block", "1000"};
    std::vector<std::string> fromFile = options, fromCommandLine = options;
    fromFile.insert(fromFile.end(), {"--automation", file});
    for (const std::string& text : c.automate) fromCommandLine.insert(fromCommandLine.end(), {"--automate", text});
    const std::vector<uint8_t> expected = readBytes(render("command-line.wav", fromCommandLine));
    EXPECT_NE(expected, readBytes(render("plain.wav", options)));
    EXPECT_EQ(readBytes(render("file.wav", fromFile)), expected);
  }
}

TEST_F(FrizzetTool, ASavedPresetRendersTheSame) {
  const std::string preset = folder.path("saved.fxp");
  const std::vector<uint8_t> first =
      readBytes(render("first.wav", {"--program", "Frizz Crush", "--set", "volume=70", "--save-preset", preset}));
  const std::vector<uint8_t> bytes = readBytes(preset);
  ASSERT_GT(bytes.size(), 60u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CcnK");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FPCh");
  EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "MgFz");
  EXPECT_EQ(readBytes(render("second.wav", {"--preset", preset})), first);
}

TEST_F(FrizzetTool, LoadsAProgramFileWrittenFromTheLayout) {
  const ToolResult described = tool({"info", FRIZZET_PLUGIN_PATH, "--json"});
  ASSERT_EQ(described.status, 0) << described.err;
  const nlohmann::json info = nlohmann::json::parse(described.out);
  EXPECT_EQ(info["uniqueId"]["text"], "MgFz");
  std::vector<float> values;
  for (const nlohmann::json& parameter : info["parameters"]) values.push_back(parameter["value"].get<float>());
  ASSERT_EQ(values.size(), 911u);
  EXPECT_EQ(info["parameters"][5]["id"], "beats");
  values[5] = 2.0f / 7.0f;  // Beats 3 of 1..8
  values[7] = 0.0f;         // Loop off
  values[207 + 2] = 0.5f;   // Randomizer step 3: Start of Off, Start, Hold
  values[207 + 3] = 1.0f;   // Randomizer step 4: Hold
  const std::string fixture = folder.path("fixture.fxp");
  tooltest::writeBytes(fixture, tooltest::valuesProgram("MgFz", kFrizzetVersion, "Fixture", values));

  const ToolResult grid = tool({"pattern", FRIZZET_PLUGIN_PATH, "--preset", fixture});
  ASSERT_EQ(grid.status, 0) << grid.err;
  EXPECT_NE(grid.out.find("3 beats of 4 steps (12 steps), loop off"), std::string::npos) << grid.out;
  EXPECT_NE(grid.out.find("Randomizer  |..X=:....:....|\n"), std::string::npos) << grid.out;
}

TEST_F(FrizzetTool, SelectsAProgramByName) {
  const ToolResult grid = tool({"pattern", FRIZZET_PLUGIN_PATH, "--program", "glossy GATE"});
  ASSERT_EQ(grid.status, 0) << grid.err;
  EXPECT_EQ(grid.out.rfind("Program: Glossy Gate\n", 0), 0u) << grid.out;
  EXPECT_EQ(readBytes(render("by-name.wav", {"--program", "Glossy Gate", "--seconds", "1"})),
            readBytes(render("by-number.wav", {"--program", "4", "--seconds", "1"})));
}

TEST_F(FrizzetTool, LoadsAProgramOfTheLibrary) {
  using fz::testing::bankText;
  using fz::testing::markedProgram;
  folder.write("library/Kit.skbnk", bankText({markedProgram("Alpha", "0.25"), markedProgram("Beta", "0.5")}));
  folder.write("library/Other.skbnk", bankText({markedProgram("Gamma", "0.75")}));
  const std::string library = folder.path("library");
  for (const auto& [bank, program, name] :
       {std::tuple{"kit", "2", "Beta"}, std::tuple{"Kit", "1", "Alpha"}, std::tuple{"Other", "1", "Gamma"}}) {
    SCOPED_TRACE(name);
    const ToolResult grid = tool(
        {"pattern", FRIZZET_PLUGIN_PATH, "--library", library, "--library-bank", bank, "--library-program", program});
    ASSERT_EQ(grid.status, 0) << grid.err;
    EXPECT_EQ(grid.out.rfind(std::string("Program: ") + name + "\n", 0), 0u) << grid.out;
  }
  const ToolResult rendered = tool({"render", FRIZZET_PLUGIN_PATH, "--seconds", "0.5", "--levels-only", "--library",
                                    library, "--library-bank", "Kit", "--library-program", "2"});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  EXPECT_NE(rendered.out.find("playing \"Beta\""), std::string::npos) << rendered.out;
}

// A Standard MIDI File, format 0, 480 pulses per beat, with a note-on of key 60 at beat 1 and its
// note-off at beat 3.
// MIDI files that all hold a note-on at beat 1 and its note-off at beat 3 (at 480 pulses per
// beat), written in the ways a file may put them.
struct MidiCase {
  const char* what;
  std::vector<uint8_t> file;
};

std::vector<uint8_t> withEndOfTrack(std::vector<uint8_t> events) {
  events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  return events;
}

// A file of the given chunks ("MTrk" or another kind) in that order, announcing its tracks.
std::vector<uint8_t> midiChunks(uint16_t format,
                                const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
  const auto tracks =
      std::count_if(chunks.begin(), chunks.end(), [](const auto& chunk) { return chunk.first == "MTrk"; });
  tooltest::BigEndianBytes file;
  file.text("MThd").u32(6).u16(format).u16(static_cast<uint16_t>(tracks)).u16(480);
  for (const auto& [kind, bytes] : chunks) file.text(kind).u32(static_cast<uint32_t>(bytes.size())).raw(bytes);
  return file.data();
}

std::vector<MidiCase> gateMidiFiles() {
  const std::vector<uint8_t> noteOn{0x83, 0x60, 0x90, 60, 100};  // after 480 pulses
  std::vector<uint8_t> plain = noteOn, packed, running = noteOn;
  plain.insert(plain.end(), {0x87, 0x40, 0x80, 60, 0});     // note-off after 960 pulses
  packed = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,       // tempo
            0x00, 0xFF, 0x03, 0x04, 'G',  'a',  't',  'e',  // track name
            0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7};            // system exclusive
  packed.insert(packed.end(), noteOn.begin(), noteOn.end());
  packed.insert(packed.end(), {0x81, 0x20, 0xB0, 7, 100,        // a controller after 160 pulses
                               0x86, 0x20, 0x90, 60, 0});       // a note-on of velocity 0 after 800
  running.insert(running.end(), {0x87, 0x40, 60, 0});           // running status, velocity 0
  const std::vector<uint8_t> lateOff{0x8B, 0x20, 0x80, 60, 0};  // after 1440 pulses
  return {
      {"one track", midiChunks(0, {{"MTrk", withEndOfTrack(plain)}})},
      {"meta, system exclusive and controller events between the notes",
       midiChunks(0, {{"MTrk", withEndOfTrack(packed)}})},
      {"running status and a note-on of velocity 0", midiChunks(0, {{"MTrk", withEndOfTrack(running)}})},
      {"each note on a track of its own, a chunk of another kind between them",
       midiChunks(1, {{"MTrk", withEndOfTrack(noteOn)}, {"XFIH", {1, 2, 3}}, {"MTrk", withEndOfTrack(lateOff)}})},
  };
}

TEST_F(FrizzetTool, GateModeFollowsNotesFromTheCommandLineAndFromAMidiFile) {
  // Glossy Gate's Gater plays from step 0.
  const std::vector<std::string> gate{"--program", "Glossy Gate", "--set", "trigger=Gate", "--seconds", "2"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> options = gate;
    options.insert(options.end(), extra.begin(), extra.end());
    return options;
  };
  const auto silent = readAudio(render("silent.wav", gate));
  const std::string byNotes = render("notes.wav", with({"--note", "1:on", "--note", "3:off:60"}));
  // Beat 1 is frame 24000, in the block that starts at 23552; nothing plays before the note-on.
  const size_t difference = firstDifference(silent, readAudio(byNotes));
  EXPECT_GE(difference, 23552u);
  EXPECT_LT(difference, 24000u + 512u);
  for (const MidiCase& c : gateMidiFiles()) {
    SCOPED_TRACE(c.what);
    const std::string midi = folder.path("gate.mid");
    tooltest::writeBytes(midi, c.file);
    EXPECT_EQ(readBytes(byNotes), readBytes(render("file.wav", with({"--midi", midi}))));
  }
}

TEST_F(FrizzetTool, PatternShowsTheRowsOfAFactoryProgram) {
  const ToolResult grid =
      tool({"pattern", FRIZZET_PLUGIN_PATH, "--program", "Chaos Candy (8 beats)", "--set", "muteDLY=On"});
  ASSERT_EQ(grid.status, 0) << grid.err;
  EXPECT_NE(grid.out.find("8 beats of 4 steps (32 steps), loop on, swing 0.00, trigger Free"), std::string::npos);
  EXPECT_NE(grid.out.find("             1    2    3    4    5    6    7    8   \n"
                          "Randomizer  |==..:==..:==X=:..==|X=..:==..:==X=:X=X=|\n"
                          "Modulator   |....:....:....:....|....:....:....:....|\n"),
            std::string::npos)
      << grid.out;
  EXPECT_NE(grid.out.find("Delay       |....:....:....:....|....:....:....:....|  muted\n"), std::string::npos)
      << grid.out;
}

TEST_F(FrizzetTool, DrawsAPictureOfTheRender) {
  const std::string picture = folder.path("render.png");
  render("out.wav", {"--seconds", "1", "--picture", picture});
  const std::vector<uint8_t> png = readBytes(picture);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // The width and height fields of the header chunk: 1200 pixels wide.
  EXPECT_EQ((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19], 1200);
}

TEST_F(FrizzetTool, ThePictureDrawsABarLineAtEveryBarOfTheTimeSignature) {
  // 8 s at 120 BPM on a plot 1096 pixels wide from x 96; the top of the input lane shows the lines
  // without steps or waveform over them.
  struct Case {
    const char* signature;
    double seconds;
    bool barLine;
  };
  const std::vector<Case> cases{
      {"7/8", 1.75, true}, {"7/8", 3.5, true},   {"7/8", 5.25, true}, {"7/8", 2.0, false},
      {"4/4", 2.0, true},  {"4/4", 1.75, false}, {"3/4", 1.5, true},  {"3/4", 2.0, false},
  };
  constexpr int kBarGrey = 153;  // 0.6 of full scale
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signature) + " at " + std::to_string(c.seconds) + " s");
    const std::string picture = folder.path("bars.png");
    render("out.wav", {"--seconds", "8", "--program", "1", "--time-signature", c.signature, "--picture", picture});
    cairo_surface_t* image = cairo_image_surface_create_from_png(picture.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int x = static_cast<int>(std::round(96.0 + c.seconds / 8.0 * 1096.0));
    const int y = 26 + 11 * 12 + 10 + 3;
    const unsigned char* pixel =
        cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image) + 4 * x;
    EXPECT_EQ(pixel[1] == kBarGrey, c.barLine) << "green " << static_cast<int>(pixel[1]);
    cairo_surface_destroy(image);
  }
}

// The picture's layout below the step grid of Frizzet: the waveform lanes, the spectrum lanes of
// the input and the output (90 pixel rows from 30 Hz up to 20 kHz), then the beat and time rows.
constexpr int kPlotLeft = 96;
constexpr int kSpectrumTops[2] = {26 + 11 * 12 + 10 + 2 * 140 + 2 * 10, 26 + 11 * 12 + 10 + 2 * 140 + 3 * 10 + 90};
constexpr int kTimeRowTop = kSpectrumTops[1] + 90 + 16;

struct Picture {
  explicit Picture(const std::string& path) : image(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(image); }
  bool loaded() const { return cairo_surface_status(image) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(image); }
  // The darkness of a pixel: 0 on white, 255 on black.
  int darkness(int x, int y) const {
    const unsigned char* pixel =
        cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image) + 4 * x;
    return 255 - (pixel[0] + pixel[1] + pixel[2]) / 3;
  }
  cairo_surface_t* image;
};

int spectrumRow(int lane, double frequency) {
  return kSpectrumTops[lane] + static_cast<int>(90.0 * (1.0 - std::log(frequency / 30.0) / std::log(20000.0 / 30.0)));
}

TEST_F(FrizzetTool, ThePictureShowsTheSpectraOfInputAndOutput) {
  // A 1 kHz sine passed through unchanged (Mix 0%): both spectrum lanes are dark at 1 kHz and
  // stay pale an octave and more away from it, from start to end.
  const std::string in = folder.path("sine.wav");
  {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::vector<float> sine(2 * 48000);
    for (size_t n = 0; n < sine.size(); ++n)
      sine[n] = static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979 * 1000.0 * static_cast<double>(n) / 48000.0));
    SNDFILE* file = sf_open(in.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, sine.data(), static_cast<sf_count_t>(sine.size()));
    sf_close(file);
  }
  const std::string picture = folder.path("spectrum.png");
  render("out.wav", {"--input", in, "--set", "mix=0%", "--picture", picture});
  const Picture image(picture);
  ASSERT_TRUE(image.loaded());
  for (int lane = 0; lane < 2; ++lane) {
    SCOPED_TRACE(lane == 0 ? "input" : "output");
    for (const int x : {kPlotLeft + 20, kPlotLeft + 548, image.width() - 20}) {
      SCOPED_TRACE("x " + std::to_string(x));
      EXPECT_GT(image.darkness(x, spectrumRow(lane, 1000.0)), 150);
      EXPECT_LT(image.darkness(x, spectrumRow(lane, 100.0)), 40);
      EXPECT_LT(image.darkness(x, spectrumRow(lane, 10000.0)), 40);
    }
  }
}

TEST_F(FrizzetTool, ThePicturesTimeLabelsNeverMeetAtAnyLength) {
  // The labels of the time row, found as runs of columns with text separated by at least 6 empty
  // columns: none is wider than the widest label ("0:00:00", about 40 pixels) would be, which two
  // labels drawn into each other are, and there are enough of them to read the axis.
  struct Case {
    const char* seconds;
    const char* rate;
  };
  const std::vector<Case> cases{{"0.05", "48000"}, {"1", "48000"},  {"13", "48000"},
                                {"45", "8000"},    {"600", "1000"}, {"3600", "1000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seconds) + " s");
    const std::string picture = folder.path("axis.png");
    render("out.wav", {"--seconds", c.seconds, "--rate", c.rate, "--block", "4096", "--picture", picture});
    const Picture image(picture);
    ASSERT_TRUE(image.loaded());
    std::vector<std::pair<int, int>> labels;  // first and last column of each label
    int empty = 1000;
    for (int x = kPlotLeft; x < image.width(); ++x) {
      bool text = false;
      for (int y = kTimeRowTop + 2; y < kTimeRowTop + 16; ++y) text = text || image.darkness(x, y) > 60;
      if (!text) {
        ++empty;
        continue;
      }
      if (empty >= 6)
        labels.emplace_back(x, x);
      else
        labels.back().second = x;
      empty = 0;
    }
    EXPECT_GE(labels.size(), 5u);
    for (const auto& [first, last] : labels)
      EXPECT_LE(last - first, 48) << "a label from x " << first << " to " << last;
  }
}

TEST_F(FrizzetTool, EverySubcommandHasHelp) {
  for (const char* command : {"info", "pattern", "render", "bench"}) {
    SCOPED_TRACE(command);
    const ToolResult help = tool({command, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage:"), std::string::npos) << help.out;
  }
}

}  // namespace
