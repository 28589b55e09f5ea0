// frizzet-host: an offline host for VST 2, VST 3 and LV2 plug-ins. It describes a plug-in, shows Frizzet's step
// pattern, renders audio files or a built-in drum loop through a plug-in with a simulated
// transport, MIDI notes, parameter changes and preset files, measures what a plug-in costs, and
// writes Frizzet's bank files and its preset library as LV2 presets. `frizzet-host SUBCOMMAND --help`
// lists each subcommand's options.

#include <CLI/CLI.hpp>

#include <cstdio>

#include "tools/frizzet-host/Commands.h"
#include "tools/frizzet-host/FiniteRange.h"
#include "tools/frizzet-host/RenderLimits.h"
#include "tools/frizzet-host/TemporaryFiles.h"
#include "tools/frizzet-host/ToolError.h"

using namespace fz;

namespace {

constexpr const char* kPluginHelp =
    "The plug-in: a VST 2 shared library (.so), a single-component VST 3 bundle (.vst3) or library, an LV2 bundle "
    "folder (its plug-in; of several, the first by URI) or an LV2 plug-in's URI, found in LV2_PATH or else ~/.lv2, "
    "/usr/local/lib/lv2 and /usr/lib/lv2";

// withoutProgram: what the plug-in plays when no program is asked for.
void addStateOptions(CLI::App& command, tool::StateOptions& state, std::string& library, const char* withoutProgram) {
  command.add_option("--program", state.program,
                     std::string("Program to select, by number (from 1, as hosts show them) or by name (any case); "
                                 "without it ") +
                         withoutProgram + "; an LV2 plug-in's presets are its programs");
  command.add_option("--preset", state.preset,
                     "VST 2: a program (.fxp) or bank (.fxb) file; LV2: a preset of the plug-in by name (any case) or "
                     "URI, or a state file (.ttl, as --save-preset writes it)");
  command
      .add_option("--set", state.sets,
                  "ID=VALUE: set a parameter (ID: index, name in any case, Frizzet's parameter id or an LV2 port's "
                  "symbol); the value is typed as the plug-in shows it (\"Gate\", \"50%\", \"-6 dB\", \"1/8\"; a "
                  "bare number is the plain value, an LV2 port's own value) (repeatable)")
      ->allow_extra_args(false)
      ->default_str("");  // repeatable: none unless given
  auto* folder = command.add_option("--library", library, "Frizzet's preset library folder (sets FZ_SK_PATH)");
  auto* bank = command.add_option("--library-bank", state.libraryBank, "Bank of the library to load a program from")
                   ->needs(folder);
  command.add_option("--library-program", state.libraryProgram, "Program of that bank, by number (from 1)")
      ->check(CLI::Range(1, 16))
      ->needs(bank);
}

void addInfoCommand(CLI::App& app, tool::InfoOptions& options) {
  auto* info = app.add_subcommand("info", "Describe a plug-in: name, vendor, ID, pins, programs, parameters");
  info->add_option("plugin", options.pluginPath, kPluginHelp)->required();
  info->add_flag("--json", options.json, "Print the description as JSON");
}

void addPatternCommand(CLI::App& app, tool::PatternOptions& options) {
  auto* pattern = app.add_subcommand("pattern", "Print Frizzet's eleven step rows as a grid");
  pattern->add_option("plugin", options.pluginPath, "Frizzet: its VST 2 library, its LV2 bundle or its URI")
      ->required();
  addStateOptions(*pattern, options.state, options.library, "the first");
}

void addRenderCommand(CLI::App& app, tool::RenderOptions& options) {
  auto* render = app.add_subcommand("render", "Render audio through a plug-in into a file");
  render->footer(tool::renderLimitsText());
  render->add_option("plugin", options.pluginPath, kPluginHelp)->required();
  auto* out = render->add_option("--out", options.outPath,
                                 "Output file; .wav (32-bit float), .aiff, .aif, .flac (24-bit), .ogg, or - for WAV on "
                                 "standard output (the report then goes to standard error); a render "
                                 "writes it, a picture or a preset, or has --levels-only");
  render->add_flag("--levels-only", options.levelsOnly, "Write no audio file, only print the levels")->excludes(out);
  auto* depth = render
                    ->add_option("--bit-depth", options.bitDepth,
                                 "Integer samples of 16, 24 or 32 bits (FLAC: 16 or 24); without it and --float, "
                                 "WAV stores 32-bit float and AIFF and FLAC 24 bits")
                    ->check(CLI::IsMember({16, 24, 32}))
                    ->default_str("");
  render->add_flag("--float", options.floating, "32-bit float samples (WAV and AIFF)")->excludes(depth);
  render
      ->add_option("--channels", options.channels,
                   "Output channels: 1 (the mean of the plug-in's two outputs) or 2; without it, as the input")
      ->check(CLI::IsMember({1, 2}))
      ->default_str("");
  auto* input =
      render->add_option("--input", options.inputPath,
                         "Audio file to process at its own rate (mono or stereo), - for standard input; without it "
                         "the built-in drum loop");
  render->add_option("--seconds", options.seconds, "Length of the built-in loop")
      ->check(tool::finiteRange(0.001, 3600.0))
      ->excludes(input);
  render->add_option("--rate", options.sampleRate, "Sample rate of the built-in loop, Hz")
      ->check(tool::finiteRange(1000.0, 768000.0))
      ->excludes(input);
  render
      ->add_option("--tail", options.tail,
                   "Seconds of silence after the input, for echoes to ring out; auto: the tail the plug-in reports "
                   "(none when it reports none, as Frizzet does)")
      ->check(tool::finiteRangeOr(0.0, 600.0, "auto"));
  render->add_option("--tempo", options.tempo, "Host tempo, BPM")->check(tool::finiteRange(20.0, 999.0));
  render->add_option("--time-signature", options.timeSignature, "Host time signature N/D, such as 4/4 or 7/8");
  render->add_option("--start-beat", options.startBeat, "Host position of the first sample, in beats")
      ->check(tool::finiteRange(0.0, 1.0e6));
  render->add_flag("--stopped", options.stopped, "Keep the host transport stopped");
  render->add_option("--block", options.blockSize, "Block size, frames")->check(CLI::Range(1, 65536));
  render
      ->add_option("--note", options.notes,
                   "BEAT:on|off[:KEY]: a MIDI note-on or note-off at that beat, key 60 unless given (repeatable)")
      ->allow_extra_args(false)
      ->default_str("");  // repeatable: none unless given
  render->add_option("--midi", options.midiPath, "Standard MIDI File whose notes are sent at their beats");
  render
      ->add_option("--automate", options.automations,
                   "ID=VALUE@BEAT (mix=50%@4): change a parameter at the block that holds that beat; "
                   "ID=A@BEAT..B@BEAT: a linear ramp of its normalized value from A to B, set in every block "
                   "between; values typed as for --set (repeatable)")
      ->allow_extra_args(false)
      ->default_str("");  // repeatable: none unless given
  render->add_option("--automation", options.automationPath,
                     "JSON file of automation lanes: keyframes at beats or seconds, joined by linear ramps or steps "
                     "(see the manual page)");
  addStateOptions(*render, options.state, options.library, "the first");
  render->add_option("--save-preset", options.savePresetPath,
                     "Write the plug-in's state after the render: a program file (.fxp) of a VST 2 plug-in, a state "
                     "(.ttl, an LV2 preset) of an LV2 plug-in");
  render->add_option("--picture", options.picturePath,
                     "Write a PNG of the render: Frizzet's steps above the input and output waveforms and "
                     "spectra");
  render->add_flag("--quiet", options.quiet,
                   "No progress bar, nothing from the plug-in itself and only the output levels");
}

void addBenchCommand(CLI::App& app, tool::BenchOptions& options) {
  auto* bench = app.add_subcommand(
      "bench", "Measure the CPU time a plug-in takes per frame of generated stereo audio, transport playing");
  bench->add_option("plugin", options.pluginPath, kPluginHelp)->required();
  bench->add_option("--block", options.blockSize, "Block size, frames")->check(CLI::Range(1, 65536));
  bench->add_option("--seconds", options.seconds, "Audio per measured run, seconds")
      ->check(tool::finiteRange(0.001, 3600.0));
  bench->add_option("--rate", options.sampleRate, "Sample rate, Hz")->check(tool::finiteRange(1000.0, 768000.0));
  bench->add_option("--runs", options.runs, "Measured runs; the median and the spread of their costs are printed")
      ->check(CLI::Range(1, 1000));
  addStateOptions(*bench, options.state, options.library, "the one the plug-in loads with");
  bench->add_flag("--quiet", options.quiet, "Nothing from the plug-in itself, only the figures");
}

// The programs of a bank, in the order the command line gives them.
struct BankCommandLine {
  CLI::App* command = nullptr;
  CLI::Option* programs = nullptr;
  CLI::Option* presets = nullptr;
  std::vector<std::string> programTexts;
  std::vector<std::string> presetTexts;
};

void addBankCommand(CLI::App& app, tool::BankOptions& options, BankCommandLine& line) {
  line.command = app.add_subcommand(
      "bank", "Write Frizzet's programs as a bank file (.skbnk) for its preset library, in the order given");
  line.command->footer(
      "The bank holds what the library format holds (docs/bank-format.md): a Free trigger is stored as\n"
      "Latch, and Swing, the mutes and the Dice triggers are left out.");
  line.command->add_option("plugin", options.pluginPath, "Frizzet's shared library")->required();
  line.command->add_option("--out", options.outPath, "The bank file to write (.skbnk)")->required();
  line.programs =
      line.command
          ->add_option("--program", line.programTexts, "A factory program, by number (from 1) or by name (repeatable)")
          ->allow_extra_args(false)
          ->default_str("");
  line.presets = line.command->add_option("--preset", line.presetTexts, "A program file (.fxp) (repeatable)")
                     ->allow_extra_args(false)
                     ->default_str("");
  line.command
      ->add_option("--set", options.sets, "ID=VALUE: set a parameter in every program, after it is loaded (repeatable)")
      ->allow_extra_args(false)
      ->default_str("");
  line.command->add_flag("--quiet", options.quiet, "Nothing from the plug-in itself, and no report");
}

// Puts the programs and presets of the bank's command line into one list in their order.
void orderBankEntries(const BankCommandLine& line, tool::BankOptions& options) {
  size_t program = 0, preset = 0;
  for (const CLI::Option* option : line.command->parse_order()) {
    if (option == line.programs && program < line.programTexts.size())
      options.entries.push_back({false, line.programTexts[program++]});
    if (option == line.presets && preset < line.presetTexts.size())
      options.entries.push_back({true, line.presetTexts[preset++]});
  }
}

void addLv2PresetsCommand(CLI::App& app, tool::Lv2PresetsOptions& options) {
  auto* presets = app.add_subcommand(
      "lv2-presets", "Write every program of Frizzet's preset library as LV2 presets of both plug-ins of Frizzet.lv2");
  presets->add_option("library", options.library, "The preset library's folder")->required();
  presets->add_option("bundle", options.outPath, "The bundle's folder to write (NAME.lv2 beside Frizzet.lv2)")
      ->required();
  presets->add_flag("--quiet", options.quiet, "No report");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "frizzet-host: describe VST 2 and LV2 plug-ins, render audio through them offline and measure their cost"};
  app.require_subcommand(1);
  // Every option's help shows its default, and every command answers --version.
  app.option_defaults()->always_capture_default();
  const std::string version = "frizzet-host " FRIZZET_VERSION;
  app.set_version_flag("--version", version);
  tool::InfoOptions info;
  tool::PatternOptions pattern;
  tool::RenderOptions render;
  tool::BenchOptions bench;
  addInfoCommand(app, info);
  addPatternCommand(app, pattern);
  addRenderCommand(app, render);
  addBenchCommand(app, bench);
  tool::BankOptions bank;
  BankCommandLine bankLine;
  addBankCommand(app, bank, bankLine);
  tool::Lv2PresetsOptions lv2Presets;
  addLv2PresetsCommand(app, lv2Presets);
  for (CLI::App* command : app.get_subcommands({})) command->set_version_flag("--version", version);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : tool::kExitBadInput;
  }

  tool::removeTemporaryFilesOnSignals();
  try {
    if (app.got_subcommand("info")) return tool::runInfo(info);
    if (app.got_subcommand("pattern")) return tool::runPattern(pattern);
    if (app.got_subcommand("bench")) return tool::runBench(bench);
    if (app.got_subcommand("lv2-presets")) return tool::runLv2Presets(lv2Presets);
    if (app.got_subcommand("bank")) {
      orderBankEntries(bankLine, bank);
      return tool::runBank(bank);
    }
    return tool::runRender(render);
  } catch (const tool::BadInput& error) {
    std::fprintf(stderr, "frizzet-host: %s\n", error.what());
    return tool::kExitBadInput;
  } catch (const std::exception& error) {
    // A failure (or anything else thrown, such as running out of memory) ends the command here,
    // after the unwinding has removed the temporary files.
    std::fprintf(stderr, "frizzet-host: %s\n", error.what());
    return tool::kExitFailure;
  }
}
