// frizzet-host on hostile command lines and files: numbers that are not finite, renders too long
// to run or to write, headers that lie about their lengths, special files and MIDI files that
// run past their ends. Each is refused with exit status 2 and its reason before the plug-in is
// loaded, and leaves no file behind; a signal that ends the tool leaves no temporary file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tool/PresetBytes.h"
#include "tests/tool/ToolRun.h"

using namespace fz;

namespace {

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void putLittle(std::vector<uint8_t>& bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putText(std::vector<uint8_t>& bytes, const char* text) { bytes.insert(bytes.end(), text, text + 4); }

// A WAV header of PCM or float samples whose data chunk claims dataBytes; the file is made that
// long without writing them (a sparse file of silence).
void writeWav(const std::string& path, uint32_t rate, uint16_t channels, uint16_t bits, bool isFloat,
              uint32_t dataBytes) {
  std::vector<uint8_t> bytes;
  putText(bytes, "RIFF");
  putLittle(bytes, 36u + dataBytes, 4);
  putText(bytes, "WAVE");
  putText(bytes, "fmt ");
  putLittle(bytes, 16, 4);
  putLittle(bytes, isFloat ? 3 : 1, 2);
  putLittle(bytes, channels, 2);
  putLittle(bytes, rate, 4);
  putLittle(bytes, static_cast<uint64_t>(rate) * channels * bits / 8, 4);
  putLittle(bytes, channels * bits / 8, 2);
  putLittle(bytes, bits, 2);
  putText(bytes, "data");
  putLittle(bytes, dataBytes, 4);
  tooltest::writeBytes(path, bytes);
  truncate(path.c_str(), static_cast<off_t>(bytes.size() + dataBytes));
}

// A FLAC stream of nothing but its STREAMINFO block, which claims that many stereo 24-bit frames.
void writeFlacHeader(const std::string& path, uint32_t rate, uint64_t frames) {
  // Rate (20 bits), channels less one (3), bits per sample less one (5), frames (36).
  const uint64_t format = (uint64_t{rate} << 44) | (uint64_t{1} << 41) | (uint64_t{23} << 36) | frames;
  tooltest::BigEndianBytes file;
  file.text("fLaC").u32(0x80000000u | 34u);  // the last metadata block, STREAMINFO, 34 bytes
  file.u16(4096).u16(4096);                  // smallest and largest block
  file.u32(0).u16(0);                        // smallest and largest frame (24 bits each): unknown
  file.u32(static_cast<uint32_t>(format >> 32)).u32(static_cast<uint32_t>(format));
  file.raw(std::vector<uint8_t>(16, 0));  // MD5 of the samples
  tooltest::writeBytes(path, file.data());
}

// A MIDI file of one track from the bytes given, its chunk claiming trackLength bytes.
std::vector<uint8_t> midiFile(uint16_t tracks, const std::vector<uint8_t>& track, uint32_t trackLength) {
  tooltest::BigEndianBytes file;
  file.text("MThd").u32(6).u16(0).u16(tracks).u16(96);
  file.text("MTrk").u32(trackLength).raw(track);
  return file.data();
}

const std::vector<uint8_t> kNotes{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.makeFolder("folder");
    writeWav(folder.path("fast.wav"), 0x7FFFFFFF, 2, 32, true, 16);
    writeWav(folder.path("ten-megahertz.wav"), 10000000, 2, 32, true, 16);
    writeWav(folder.path("day-and-hour.wav"), 1000, 1, 16, false, 25u * 3600u * 1000u * 2u);
    writeFlacHeader(folder.path("endless.flac"), 48000, (uint64_t{1} << 36) - 1);
    tooltest::writeBytes(folder.path("past-file.mid"), midiFile(1, kNotes, kNotes.size() + 50));
    const std::vector<uint8_t> cutNote(kNotes.begin(), kNotes.begin() + 6);
    tooltest::writeBytes(folder.path("past-track.mid"), midiFile(1, cutNote, cutNote.size()));
    tooltest::writeBytes(folder.path("missing-track.mid"), midiFile(2, kNotes, kNotes.size()));
    std::vector<uint8_t> noStatus{0x00, 60, 100};
    tooltest::writeBytes(folder.path("no-status.mid"), midiFile(1, noStatus, noStatus.size()));
  }

  fz::testing::TempFolder folder;
};

struct HostileCase {
  const char* what;
  std::vector<std::string> arguments;  // "PLUGIN": the built Frizzet; "@" starts a path in the folder
  const char* message;
};

TEST_F(HostileInput, IsRefusedWithItsReasonBeforeThePlugInLoadsAndLeavesNothing) {
  const std::vector<HostileCase> cases{
      {"a length that is not a number",
       {"render", "PLUGIN", "--seconds", "nan"},
       "--seconds: must be a number from 0.001 to 3600, not nan"},
      {"a tail that is not a number", {"render", "PLUGIN", "--tail", "nan"}, "--tail: must be a number from 0 to 600"},
      {"a tempo that is not a number",
       {"render", "PLUGIN", "--tempo", "nan"},
       "--tempo: must be a number from 20 to 999"},
      {"a start that is not a number",
       {"render", "PLUGIN", "--start-beat", "nan"},
       "--start-beat: must be a number from 0 to 1000000, not nan"},
      {"an infinite rate",
       {"render", "PLUGIN", "--rate", "inf"},
       "--rate: must be a number from 1000 to 768000, not inf"},
      {"a bench rate that is not a number", {"bench", "PLUGIN", "--rate", "nan"}, "--rate: must be a number from 1000"},
      {"a bench length that is not a number",
       {"bench", "PLUGIN", "--seconds", "nan"},
       "--seconds: must be a number from 0.001 to 3600, not nan"},
      {"a WAV input at 2^31 - 1 Hz with ten minutes of tail, more frames than a day at 768 kHz",
       {"render", "PLUGIN", "--input", "@fast.wav", "--tail", "600"},
       "the render would be 1288490188202 frames long (input and tail); at most 66355200000 frames are rendered"},
      {"a FLAC header claiming 2^36 frames",
       {"render", "PLUGIN", "--input", "@endless.flac", "--out", "@out.wav"},
       "the render would last 397.7 hours (input and tail); at most 24 hours are rendered"},
      {"a sparse WAV input of 25 hours",
       {"render", "PLUGIN", "--input", "@day-and-hour.wav"},
       "the render would last 25.0 hours"},
      {"more than a WAV file holds",
       {"render", "PLUGIN", "--seconds", "3600", "--rate", "768000", "--out", "@out.wav"},
       "the WAV format holds at most 4 GiB of samples, and the render needs 20.60 GiB"},
      {"more than an AIFF file holds",
       {"render", "PLUGIN", "--seconds", "1000", "--rate", "768000", "--out", "@out.aiff"},
       "the AIFF format holds at most 4 GiB of samples, and the render needs 4.29 GiB"},
      {"a FLAC output at 10 MHz",
       {"render", "PLUGIN", "--input", "@ten-megahertz.wav", "--out", "@out.flac"},
       "the format does not take 2 channels at 10000000 Hz"},
      {"an Ogg output at 384 kHz",
       {"render", "PLUGIN", "--rate", "384000", "--out", "@out.ogg"},
       "the format does not take 2 channels at 384000 Hz"},
      {"a folder as preset", {"render", "PLUGIN", "--preset", "@folder"}, "folder: it is a folder"},
      {"an endless device as preset",
       {"render", "PLUGIN", "--preset", "/dev/zero"},
       "cannot read the preset file /dev/zero: it is larger than 64 MiB"},
      {"a folder as preset of the pattern", {"pattern", "PLUGIN", "--preset", "@folder"}, "it is a folder"},
      {"an endless device as preset of the bench", {"bench", "PLUGIN", "--preset", "/dev/zero"}, "larger than 64 MiB"},
      {"an endless device as MIDI file",
       {"render", "PLUGIN", "--midi", "/dev/zero"},
       "cannot read the MIDI file /dev/zero: it is larger than 16 MiB"},
      {"a MIDI track that runs past the end of the file",
       {"render", "PLUGIN", "--midi", "@past-file.mid"},
       "past-file.mid: a track runs past the end of the file"},
      {"a MIDI event that runs past the end of its track",
       {"render", "PLUGIN", "--midi", "@past-track.mid"},
       "past-track.mid: an event runs past the end of its track"},
      {"a MIDI file with fewer tracks than it announces",
       {"render", "PLUGIN", "--midi", "@missing-track.mid"},
       "it ends before all the tracks its header announces"},
      {"a MIDI event without a status byte",
       {"render", "PLUGIN", "--midi", "@no-status.mid"},
       "an event has no status byte"},
  };
  const std::vector<std::string> before = filesIn(folder.path());
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
      if (argument == "PLUGIN") {
        arguments.push_back(FRIZZET_PLUGIN_PATH);
      } else {
        arguments.push_back(argument[0] == '@' ? folder.path(argument.substr(1)) : argument);
      }
    }
    const tooltest::ToolResult result = tooltest::runTool(arguments, folder.path());
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The plug-in reports its library when it is made: nothing got that far.
    EXPECT_EQ(result.err.find("[plugin]"), std::string::npos) << result.err;
    EXPECT_EQ(filesIn(folder.path()), before);
  }
}

TEST_F(HostileInput, TheHelpStatesTheLimitsOfARender) {
  const tooltest::ToolResult help = tooltest::runTool({"render", "--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("It is refused beyond 24 hours of audio and beyond 66355200000\nframes"), std::string::npos)
      << help.out;
}

// Opens the FIFO for writing once the tool has opened it for reading; false if the tool ended or
// never opened it within a minute.
bool openWhenTheToolReads(const std::string& fifo, pid_t tool, int& writer) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) return true;
    int status = 0;
    if (waitpid(tool, &status, WNOHANG) == tool) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(HostileInput, ASignalEndsTheToolWithoutLeavingTemporaryFiles) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    fz::testing::TempFolder work;
    // The tool waits for the notes of a pipe after it made its outputs' temporary files.
    const std::string notes = work.makeFifo("notes.mid");
    const tooltest::StartedTool started =
        tooltest::startTool({"render", FRIZZET_PLUGIN_PATH, "--quiet", "--seconds", "1", "--midi", notes, "--out",
                             work.path("out.wav"), "--picture", work.path("out.png")},
                            folder.path());
    int writer = -1;
    ASSERT_TRUE(openWhenTheToolReads(notes, started.pid, writer));
    const std::vector<std::string> during = filesIn(work.path());
    EXPECT_EQ(during.size(), 3u);  // the pipe and two temporary files
    kill(started.pid, signal);
    tooltest::ToolResult result;
    const int status = tooltest::finishTool(started, result);
    close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << " " << result.err;
    EXPECT_EQ(filesIn(work.path()), std::vector<std::string>{"notes.mid"});
  }
}

}  // namespace
