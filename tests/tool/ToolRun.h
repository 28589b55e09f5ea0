#pragma once
// Runs the built frizzet-host as a user would and collects what it printed and its exit status;
// reads and writes the audio files the tests hand it.

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace fz::tooltest {

struct ToolResult {
  int status = -1;  // the exit status; -1 when the tool did not exit normally
  std::string out;
  std::string err;
  long peakKilobytes = 0;  // the tool's largest resident set
};

inline std::string readText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
  const std::string text = readText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A running tool: its process and the files its output goes to.
struct StartedTool {
  pid_t pid = -1;
  std::string outPath;
  std::string errPath;
};

// Starts the tool with the arguments and extra environment entries ("NAME=VALUE"), with the
// signals a shell's background job would ignore set back to their default actions; its output
// goes to files in folder, its standard input comes from the file given.
inline StartedTool startTool(const std::vector<std::string>& arguments, const std::string& folder,
                             const std::vector<std::string>& extraEnvironment = {},
                             const std::string& standardInput = "/dev/null") {
  std::vector<std::string> argumentTexts{FRIZZET_HOST_TOOL_PATH};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // Leaks inside the libraries the tool draws text with stay until exit; they are not ours.
  std::vector<std::string> environmentTexts{"LSAN_OPTIONS=suppressions=" FRIZZET_TOOL_LEAK_SUPPRESSIONS};
  for (char** entry = environ; *entry; ++entry)
    if (std::string(*entry).rfind("LSAN_OPTIONS=", 0) != 0) environmentTexts.emplace_back(*entry);
  environmentTexts.insert(environmentTexts.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& text : environmentTexts) envp.push_back(text.data());
  envp.push_back(nullptr);

  StartedTool started;
  started.outPath = folder + "/tool-stdout.txt";
  started.errPath = folder + "/tool-stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, standardInput.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, started.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (posix_spawn(&started.pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) started.pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

// Waits for a started tool to end; the raw wait status, or -1 when it could not be waited for.
// Its output is collected into result and its output files are removed.
inline int finishTool(const StartedTool& started, ToolResult& result) {
  int waitStatus = -1;
  rusage usage{};
  if (started.pid > 0 && wait4(started.pid, &waitStatus, 0, &usage) != started.pid) waitStatus = -1;
  result.peakKilobytes = usage.ru_maxrss;
  if (waitStatus != -1 && WIFEXITED(waitStatus)) result.status = WEXITSTATUS(waitStatus);
  result.out = readText(started.outPath);
  result.err = readText(started.errPath);
  unlink(started.outPath.c_str());
  unlink(started.errPath.c_str());
  return waitStatus;
}

// Runs the tool to its end (startTool).
inline ToolResult runTool(const std::vector<std::string>& arguments, const std::string& folder,
                          const std::vector<std::string>& extraEnvironment = {},
                          const std::string& standardInput = "/dev/null") {
  ToolResult result;
  finishTool(startTool(arguments, folder, extraEnvironment, standardInput), result);
  return result;
}

struct AudioFileData {
  int sampleRate = 0;
  int channels = 0;
  int format = 0;
  std::vector<float> interleaved;
  size_t frames() const { return channels ? interleaved.size() / static_cast<size_t>(channels) : 0; }
};

inline AudioFileData readAudio(const std::string& path) {
  SF_INFO info{};
  AudioFileData data;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return data;
  data.sampleRate = info.samplerate;
  data.channels = info.channels;
  data.format = info.format;
  data.interleaved.resize(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, data.interleaved.data(), info.frames);
  sf_close(file);
  return data;
}

// A test input: a decaying 220 Hz tone with a click every quarter second, per channel a little
// different.
inline void writeTestInput(const std::string& path, int sampleRate, int channels, double seconds) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  const auto frames = static_cast<size_t>(seconds * sampleRate);
  std::vector<float> samples(frames * static_cast<size_t>(channels));
  for (size_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / sampleRate;
    for (int c = 0; c < channels; ++c) {
      const double click = (n % static_cast<size_t>(sampleRate / 4)) < 8 ? 0.8 : 0.0;
      samples[n * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<float>(0.4 * std::sin(2.0 * 3.14159265358979 * (220.0 + 110.0 * c) * t) + click);
    }
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
  sf_close(file);
}

}  // namespace fz::tooltest
