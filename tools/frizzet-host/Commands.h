#pragma once
// The subcommands of frizzet-host with their options as the command line gives them. Each
// returns the exit status; bad input and failures are thrown (ToolError.h).

#include <string>
#include <vector>

#include "tools/frizzet-host/PluginSession.h"

namespace fz::tool {

struct InfoOptions {
  std::string pluginPath;
  bool json = false;
};

struct PatternOptions {
  std::string pluginPath;
  std::string library;  // folder for FZ_SK_PATH; empty: as the environment says
  StateOptions state;
};

struct RenderOptions {
  std::string pluginPath;
  std::string library;
  StateOptions state;
  std::string inputPath;  // empty: the built-in loop
  double seconds = 4.0;
  double sampleRate = 48000.0;
  std::string tail = "0";  // seconds, or "auto": as the plug-in reports
  double tempo = 120.0;
  std::string timeSignature = "4/4";
  double startBeat = 0.0;
  bool stopped = false;
  int32_t blockSize = 512;
  std::vector<std::string> notes;
  std::string midiPath;
  std::vector<std::string> automations;
  std::string automationPath;  // empty: none
  std::string outPath;         // "-": standard output
  int bitDepth = 0;            // 0: the format's own
  bool floating = false;
  int channels = 0;  // 0: as the input
  std::string picturePath;
  std::string savePresetPath;
  bool levelsOnly = false;  // no --out: the levels alone
  bool quiet = false;
};

struct BenchOptions {
  std::string pluginPath;
  std::string library;
  StateOptions state;
  double seconds = 10.0;  // audio per run
  double sampleRate = 48000.0;
  int32_t blockSize = 256;
  int32_t runs = 5;
  bool quiet = false;  // nothing from the plug-in itself
};

// A program of a bank to write: a program of the plug-in (number or name) or a preset file.
struct BankEntry {
  bool isPreset = false;
  std::string text;
};

struct BankOptions {
  std::string pluginPath;
  std::string outPath;
  std::vector<BankEntry> entries;  // in the order of the command line
  std::vector<std::string> sets;   // applied to every program
  bool quiet = false;
};

struct Lv2PresetsOptions {
  std::string library;  // the library's folder
  std::string outPath;  // the bundle's folder
  bool quiet = false;
};

int runInfo(const InfoOptions& options);
int runPattern(const PatternOptions& options);
int runRender(const RenderOptions& options);
int runBench(const BenchOptions& options);
int runBank(const BankOptions& options);
int runLv2Presets(const Lv2PresetsOptions& options);

// Points the plug-in's library search at the folder (FZ_SK_PATH), before any plug-in is loaded;
// throws BadInput when it is not a folder. Nothing for an empty text.
void useLibraryFolder(const std::string& folder);

}  // namespace fz::tool
