#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tools/frizzet-host/AudioFile.h"
#include "tools/frizzet-host/AutomationFile.h"
#include "tools/frizzet-host/Commands.h"
#include "tools/frizzet-host/DrumLoop.h"
#include "tools/frizzet-host/Levels.h"
#include "tools/frizzet-host/MidiFile.h"
#include "tools/frizzet-host/PendingOutput.h"
#include "tools/frizzet-host/PictureLane.h"
#include "tools/frizzet-host/PluginMessages.h"
#include "tools/frizzet-host/ProgressBar.h"
#include "tools/frizzet-host/Render.h"
#include "tools/frizzet-host/RenderLimits.h"
#include "tools/frizzet-host/RenderPicture.h"
#include "tools/frizzet-host/StepTimeline.h"
#include "tools/frizzet-host/ToolError.h"

namespace vst = drel::vst2;

namespace fz::tool {

namespace {

bool endsWithAnyCase(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && editDistance(text.substr(text.size() - ending.size()), ending) == 0;
}

RenderPlan readPlan(const RenderOptions& options, int64_t tailFrames) {
  RenderPlan plan;
  HostSetup& host = plan.host;
  host.tempo = options.tempo;
  host.signature = parseTimeSignature(options.timeSignature);
  host.startBeat = options.startBeat;
  host.playing = !options.stopped;
  host.blockSize = options.blockSize;
  for (const std::string& note : options.notes) plan.midi.push_back(parseNote(note));
  if (!options.midiPath.empty())
    for (const TimedMidi& message : readMidiFile(options.midiPath)) plan.midi.push_back(message);
  plan.tailFrames = static_cast<size_t>(tailFrames);
  return plan;
}

// The render's input, the file or the built-in loop, measured (and summarised for the picture)
// as it is read.
class MeasuredInput final : public BlockSource {
 public:
  MeasuredInput(std::optional<AudioInputFile>& input, const RenderOptions& options, PictureLane* pictureLane)
      : file(input), loop(options.tempo, options.sampleRate), summary(pictureLane), meters(channelCount()) {}

  size_t channelCount() const override { return file ? file->channelCount() : 2; }

  void read(float* const* buffers, size_t frames) override {
    if (file)
      file->read(buffers, frames);
    else
      loop.generate(buffers[0], buffers[1], frames);
    for (size_t c = 0; c < meters.size(); ++c) meters[c].add(buffers[c], frames);
    if (summary) summary->add(buffers, frames);
  }

  const std::vector<LevelMeter>& levels() const { return meters; }

 private:
  std::optional<AudioInputFile>& file;
  DrumLoop loop;
  PictureLane* summary;
  std::vector<LevelMeter> meters;
};

// The render's output in the input's channel layout (a mono input gets the mean of the two
// outputs), measured, summarised for the picture and written to the output file as it comes.
class RenderOutput final : public BlockSink {
 public:
  RenderOutput(size_t channels, size_t blockSize, AudioOutputFile* outputFile, PictureLane* pictureLane)
      : file(outputFile), summary(pictureLane), meters(channels), mono(channels == 1 ? blockSize : 0) {}

  void write(const float* left, const float* right, size_t frames) override {
    const float* stereo[2] = {left, right};
    const float* const* buffers = stereo;
    const float* mix[1] = {mono.data()};
    if (meters.size() == 1) {
      for (size_t n = 0; n < frames; ++n) mono[n] = 0.5f * (left[n] + right[n]);
      buffers = mix;
    }
    for (size_t c = 0; c < meters.size(); ++c) meters[c].add(buffers[c], frames);
    if (summary) summary->add(buffers, frames);
    if (file) file->write(buffers, frames);
  }

  const std::vector<LevelMeter>& levels() const { return meters; }

 private:
  AudioOutputFile* file;
  PictureLane* summary;
  std::vector<LevelMeter> meters;
  std::vector<float> mono;
};

// The steps and the ramps of --automate and the automation file, their values as the normalized
// values a host automates.
void resolveAutomation(HostedPlugin& plugin, const ParameterLookup& lookup,
                       const std::vector<TimedAssignment>& automation, RenderPlan& plan) {
  for (const TimedAssignment& timed : automation) {
    int32_t index = 0;
    const float start = normalizedFromText(plugin, lookup, timed.assignment, index);
    if (!timed.ramp) {
      plan.changes.push_back({timed.beat, index, start});
      continue;
    }
    const float end = normalizedFromText(plugin, lookup, {timed.assignment.parameter, timed.endValue}, index);
    plan.ramps.push_back({index, timed.beat, start, timed.endBeat, end});
  }
}

const char* channelName(size_t channel, size_t count) {
  if (count == 1) return "mono";
  return channel == 0 ? "left" : channel == 1 ? "right" : "other";
}

void printLevels(FILE* report, const char* what, const std::vector<LevelMeter>& meters) {
  for (size_t c = 0; c < meters.size(); ++c)
    std::fprintf(report, "%s\n",
                 levelLine(std::string(what) + " " + channelName(c, meters.size()), meters[c].level()).c_str());
}

}  // namespace

void useLibraryFolder(const std::string& folder) {
  if (folder.empty()) return;
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    throw BadInput("the library folder " + folder + " does not exist");
  setenv("FZ_SK_PATH", folder.c_str(), 1);
}

int runRender(const RenderOptions& options) {
  // Checked before any work: the options, the files read and whether the outputs can be written.
  if (!options.savePresetPath.empty() && !endsWithAnyCase(options.savePresetPath, ".fxp") &&
      !endsWithAnyCase(options.savePresetPath, ".ttl"))
    throw BadInput(
        "--save-preset writes a program file (.fxp) of a VST 2 plug-in or a state (.ttl) of an LV2 plug-in: give a "
        "name ending in .fxp or .ttl");
  if (!options.picturePath.empty() && !endsWithAnyCase(options.picturePath, ".png"))
    throw BadInput("--picture writes a PNG file: give a name ending in .png");
  std::vector<TimedAssignment> automation;
  for (const std::string& text : options.automations) automation.push_back(parseTimedAssignment(text));
  if (!options.automationPath.empty())
    for (TimedAssignment& timed : readAutomationFile(options.automationPath, options.tempo, options.startBeat))
      automation.push_back(std::move(timed));
  for (const std::string& text : options.state.sets) parseAssignment(text, "--set");
  parseTimeSignature(options.timeSignature);
  StateOptions state = options.state;
  readStateFiles(state);
  const SampleEncoding encoding{options.bitDepth, options.floating};
  const int outFormat = options.outPath.empty() ? 0 : outputFormatFor(options.outPath, encoding);
  // With the audio on standard output, what the tool reports goes to standard error.
  FILE* const report = options.outPath == "-" ? stderr : stdout;

  // The render's length from the input's header (or the loop's options), checked before
  // anything is read or held.
  std::optional<AudioInputFile> inputFile;
  if (!options.inputPath.empty()) inputFile.emplace(options.inputPath);
  const double sampleRate = inputFile ? inputFile->sampleRate() : options.sampleRate;
  const int64_t inputFrames = inputFile ? inputFile->frames() : std::llround(options.seconds * options.sampleRate);
  // An automatic tail is known once the plug-in is loaded, and checked again then.
  const bool reportedTail = options.tail == "auto";
  int64_t tailFrames = reportedTail ? 0 : std::llround(std::strtod(options.tail.c_str(), nullptr) * sampleRate);
  int64_t frames = inputFrames + tailFrames;
  const size_t inputChannels = inputFile ? inputFile->channelCount() : 2;
  // The output has the input's layout unless --channels says otherwise; one channel is the mean
  // of the plug-in's two outputs.
  const size_t channels = options.channels != 0 ? static_cast<size_t>(options.channels) : inputChannels;
  const auto checkLength = [&] {
    checkRenderDuration(frames, sampleRate);
    if (!options.outPath.empty()) checkOutputFormat(options.outPath, outFormat, sampleRate, channels, frames);
    checkRenderFrames(frames);
  };
  checkLength();

  std::optional<PendingOutput> audioOut, pictureOut, presetOut;
  if (!options.outPath.empty()) audioOut.emplace(options.outPath);
  if (!options.picturePath.empty()) pictureOut.emplace(options.picturePath);
  if (!options.savePresetPath.empty()) presetOut.emplace(options.savePresetPath);
  useLibraryFolder(options.library);
  RenderPlan plan = readPlan(options, tailFrames);
  // A render that writes nothing must not look like one that wrote its output.
  if (!audioOut && !pictureOut && !presetOut && !options.levelsOnly)
    throw BadInput(
        "nothing to write: give --out FILE (or --picture, --save-preset), or --levels-only to render for "
        "the levels alone");

  const SilencedPluginMessages silenced(options.quiet);
  auto plugin = loadPlugin(options.pluginPath);
  preparePlugin(*plugin, sampleRate, options.blockSize);
  if (reportedTail) {
    tailFrames = plugin->tailFrames();
    frames = inputFrames + tailFrames;
    checkLength();
    plan.tailFrames = static_cast<size_t>(tailFrames);
  }
  if (presetOut && !endsWithAnyCase(presetOut->path(), plugin->presetFileExtension()))
    throw BadInput(std::string("--save-preset writes the state of this ") + plugin->formatName() + " plug-in as " +
                   plugin->presetFileExtension() + ": give a name ending in " + plugin->presetFileExtension());
  const ParameterLookup lookup(*plugin);
  const std::string programName = applyState(*plugin, state, lookup);
  resolveAutomation(*plugin, lookup, automation, plan);
  const bool frizzet = plugin->isFrizzet();
  std::optional<PictureSteps> steps;
  if (pictureOut && frizzet) steps = PictureSteps{readPattern(*plugin), {}};
  std::optional<PictureLane> inputLane, outputLane;
  if (pictureOut) {
    inputLane.emplace(static_cast<size_t>(frames), inputChannels, sampleRate);
    outputLane.emplace(static_cast<size_t>(frames), channels, sampleRate);
  }
  std::optional<AudioOutputFile> audioFile;
  if (audioOut) audioFile.emplace(audioOut->releaseDescriptor(), audioOut->path(), outFormat, sampleRate, channels);

  MeasuredInput input(inputFile, options, inputLane ? &*inputLane : nullptr);
  RenderOutput output(channels, static_cast<size_t>(options.blockSize), audioFile ? &*audioFile : nullptr,
                      outputLane ? &*outputLane : nullptr);
  plugin->resume();
  {
    ProgressBar bar(!options.quiet);
    renderThrough(*plugin, input, static_cast<size_t>(inputFrames), sampleRate, plan, output,
                  [&](double done) { bar.update(done); });
  }
  plugin->suspend();
  if (audioFile) audioFile->close();

  if (!options.quiet) {
    std::fprintf(report, "Plug-in: %s, program %d, playing \"%s\"\n", plugin->effectName().c_str(),
                 plugin->getProgram() + 1, programName.c_str());
    std::fprintf(report, "Rendered %.2f s (with %.2f s tail%s) at %.1f BPM %d/%d, %.0f Hz, blocks of %d%s\n",
                 static_cast<double>(frames) / sampleRate, static_cast<double>(tailFrames) / sampleRate,
                 reportedTail ? ", as the plug-in reports" : "", options.tempo, plan.host.signature.numerator,
                 plan.host.signature.denominator, sampleRate, options.blockSize,
                 options.stopped ? ", transport stopped" : "");
    printLevels(report, "Input", input.levels());
  }
  printLevels(report, "Output", output.levels());

  if (presetOut) {
    const std::vector<uint8_t> bytes = plugin->presetFileBytes(programName);
    if (write(presetOut->descriptor(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw Failure("cannot write " + presetOut->path());
  }
  if (pictureOut) {
    if (steps) steps->timeline = stepTimeline(steps->pattern, plan, sampleRate, static_cast<size_t>(frames));
    const std::string title = plugin->effectName() + ": " + programName;
    writeRenderPicture(pictureOut->descriptor(), pictureOut->path(), title, *inputLane, *outputLane,
                       static_cast<size_t>(frames), sampleRate, plan.host, steps);
  }
  for (std::optional<PendingOutput>* pending : {&audioOut, &pictureOut, &presetOut}) {
    if (!*pending) continue;
    (*pending)->commit();
    if (!options.quiet)
      std::fprintf(report, "Wrote %s\n", (*pending)->path() == "-" ? "standard output" : (*pending)->path().c_str());
  }
  return 0;
}

}  // namespace fz::tool
