#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tools/frizzet-host/AudioFile.h"
#include "tools/frizzet-host/Commands.h"
#include "tools/frizzet-host/DrumLoop.h"
#include "tools/frizzet-host/FrizzetIdentity.h"
#include "tools/frizzet-host/Levels.h"
#include "tools/frizzet-host/MidiFile.h"
#include "tools/frizzet-host/PendingOutput.h"
#include "tools/frizzet-host/PresetTransfer.h"
#include "tools/frizzet-host/ProgressBar.h"
#include "tools/frizzet-host/Render.h"
#include "tools/frizzet-host/RenderLimits.h"
#include "tools/frizzet-host/RenderPicture.h"
#include "tools/frizzet-host/StepTimeline.h"
#include "tools/frizzet-host/ToolError.h"

namespace tool {

namespace {

bool endsWithAnyCase(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && editDistance(text.substr(text.size() - ending.size()), ending) == 0;
}

// Everything the render reads, read and checked before the plug-in is loaded.
struct RenderInputs {
  Audio input;
  RenderPlan plan;
};

RenderInputs readInputs(const RenderOptions& options, std::optional<AudioInputFile>& inputFile, int64_t tailFrames) {
  RenderInputs inputs;
  HostSetup& host = inputs.plan.host;
  host.tempo = options.tempo;
  host.signature = parseTimeSignature(options.timeSignature);
  host.startBeat = options.startBeat;
  host.playing = !options.stopped;
  host.blockSize = options.blockSize;
  for (const std::string& note : options.notes) inputs.plan.midi.push_back(parseNote(note));
  if (!options.midiPath.empty())
    for (const TimedMidi& message : readMidiFile(options.midiPath)) inputs.plan.midi.push_back(message);
  inputs.input = inputFile ? inputFile->readAll() : makeDrumLoop(options.seconds, options.tempo, options.sampleRate);
  inputs.plan.tailFrames = static_cast<size_t>(tailFrames);
  return inputs;
}

// The output in the input's channel layout: a mono input gets the mean of the two outputs.
Audio inInputLayout(const Audio& output, size_t inputChannels) {
  if (inputChannels != 1) return output;
  Audio mono;
  mono.sampleRate = output.sampleRate;
  mono.channels.assign(1, std::vector<float>(output.frames()));
  for (size_t n = 0; n < output.frames(); ++n)
    mono.channels[0][n] = 0.5f * (output.channels[0][n] + output.channels[1][n]);
  return mono;
}

std::vector<ScheduledChange> resolveAutomation(vsthost::LoadedPlugin& plugin, const ParameterLookup& lookup,
                                               const std::vector<std::string>& texts) {
  std::vector<ScheduledChange> changes;
  for (const std::string& text : texts) {
    const TimedAssignment timed = parseTimedAssignment(text);
    ScheduledChange change;
    change.beat = timed.beat;
    change.normalized = normalizedFromText(plugin, lookup, timed.assignment, change.index);
    changes.push_back(change);
  }
  return changes;
}

const char* channelName(size_t channel, size_t count) {
  if (count == 1) return "mono";
  return channel == 0 ? "left" : channel == 1 ? "right" : "other";
}

void printLevels(const char* what, const Audio& audio) {
  for (size_t c = 0; c < audio.channels.size(); ++c)
    std::printf("%s\n", levelLine(std::string(what) + " " + channelName(c, audio.channels.size()),
                                  measureLevel(audio.channels[c]))
                            .c_str());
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
  if (!options.savePresetPath.empty() && !endsWithAnyCase(options.savePresetPath, ".fxp"))
    throw BadInput("--save-preset writes a program file: give a name ending in .fxp");
  if (!options.picturePath.empty() && !endsWithAnyCase(options.picturePath, ".png"))
    throw BadInput("--picture writes a PNG file: give a name ending in .png");
  for (const std::string& text : options.automations) parseTimedAssignment(text);
  for (const std::string& text : options.state.sets) parseAssignment(text, "--set");
  parseTimeSignature(options.timeSignature);
  StateOptions state = options.state;
  readStateFiles(state);
  const int outFormat = options.outPath.empty() ? 0 : outputFormatFor(options.outPath);

  // The render's length from the input's header (or the loop's options), checked before
  // anything is read or held.
  std::optional<AudioInputFile> inputFile;
  if (!options.inputPath.empty()) inputFile.emplace(options.inputPath);
  const double sampleRate = inputFile ? inputFile->sampleRate() : options.sampleRate;
  const int64_t inputFrames = inputFile ? inputFile->frames() : std::llround(options.seconds * options.sampleRate);
  const int64_t tailFrames = std::llround(options.tail * sampleRate);
  const int64_t frames = inputFrames + tailFrames;
  checkRenderDuration(frames, sampleRate);
  if (!options.outPath.empty())
    checkOutputFormat(options.outPath, outFormat, sampleRate, inputFile ? inputFile->channelCount() : 2, frames);
  checkRenderMemory(frames, sampleRate);

  std::optional<PendingOutput> audioOut, pictureOut, presetOut;
  if (!options.outPath.empty()) audioOut.emplace(options.outPath);
  if (!options.picturePath.empty()) pictureOut.emplace(options.picturePath);
  if (!options.savePresetPath.empty()) presetOut.emplace(options.savePresetPath);
  useLibraryFolder(options.library);
  RenderInputs inputs = readInputs(options, inputFile, tailFrames);
  inputFile.reset();

  auto plugin = loadPlugin(options.pluginPath);
  preparePlugin(*plugin, inputs.input.sampleRate, options.blockSize);
  const ParameterLookup lookup(*plugin);
  const std::string programName = applyState(*plugin, state, lookup);
  inputs.plan.changes = resolveAutomation(*plugin, lookup, options.automations);
  const bool frizzet = isFrizzet(*plugin);
  std::optional<PictureSteps> steps;
  if (pictureOut && frizzet) steps = PictureSteps{readPattern(*plugin), {}};

  plugin->resume();
  Audio output;
  {
    ProgressBar bar(!options.quiet);
    output = renderThrough(*plugin, inputs.input, inputs.plan, [&](double done) { bar.update(done); });
  }
  plugin->suspend();
  output = inInputLayout(output, inputs.input.channels.size());

  if (!options.quiet) {
    std::printf("Plug-in: %s, program %d, playing \"%s\"\n", plugin->effectName().c_str(), plugin->getProgram(),
                programName.c_str());
    std::printf("Rendered %.2f s (with %.2f s tail) at %.1f BPM %d/%d, %.0f Hz, blocks of %d%s\n",
                static_cast<double>(output.frames()) / output.sampleRate, options.tail, options.tempo,
                inputs.plan.host.signature.numerator, inputs.plan.host.signature.denominator, output.sampleRate,
                options.blockSize, options.stopped ? ", transport stopped" : "");
    printLevels("Input", inputs.input);
  }
  printLevels("Output", output);

  if (presetOut) {
    const std::vector<uint8_t> bytes = programFileBytes(captureProgram(*plugin, programName));
    if (write(presetOut->descriptor(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw Failure("cannot write " + presetOut->path());
  }
  if (pictureOut) {
    if (steps) steps->timeline = stepTimeline(steps->pattern, inputs.plan, output.sampleRate, output.frames());
    const std::string title = plugin->effectName() + ": " + programName;
    writeRenderPicture(pictureOut->descriptor(), pictureOut->path(), title, inputs.input, output, inputs.plan.host,
                       steps);
  }
  if (audioOut) writeAudioFile(audioOut->releaseDescriptor(), audioOut->path(), outFormat, output);
  for (std::optional<PendingOutput>* pending : {&audioOut, &pictureOut, &presetOut}) {
    if (!*pending) continue;
    (*pending)->commit();
    if (!options.quiet) std::printf("Wrote %s\n", (*pending)->path().c_str());
  }
  return 0;
}

}  // namespace tool
