// frizzet-host: loads a VST 2 plug-in and either describes it or renders a test signal through it.
//
//   frizzet-host info PLUGIN.so
//   frizzet-host render PLUGIN.so [--seconds N] [--tempo BPM] [--program K] [--out FILE.wav]

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/vsthost/VstHost.h"

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int32_t kBlockSize = 512;
constexpr double kPi = 3.14159265358979323846;

void printUsage() {
  std::fprintf(stderr,
               "usage: frizzet-host info PLUGIN.so\n"
               "       frizzet-host render PLUGIN.so [--seconds N] [--tempo BPM] [--program K] "
               "[--out FILE.wav]\n");
}

// The unique ID as its four characters, most significant byte first; '.' for unprintable bytes.
std::string fourCharText(int32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<unsigned char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
    text += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '.';
  }
  return text;
}

// Program names by index; plug-ins that do not answer the indexed request are asked the
// current program's name after selecting it, and the first program is selected again after.
std::vector<std::string> programNames(vsthost::LoadedPlugin& plugin) {
  std::vector<std::string> names;
  bool anyIndexed = false;
  for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
    names.push_back(plugin.programNameIndexed(i));
    anyIndexed = anyIndexed || !names.back().empty();
  }
  if (anyIndexed || names.empty()) return names;
  const int32_t current = plugin.getProgram();
  for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
    plugin.setProgram(i);
    names[static_cast<size_t>(i)] = plugin.programName();
  }
  plugin.setProgram(current);
  return names;
}

std::unique_ptr<vsthost::LoadedPlugin> loadOrReport(const std::string& path) {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(path, &error);
  if (!plugin) std::fprintf(stderr, "frizzet-host: cannot load %s: %s\n", path.c_str(), error.c_str());
  return plugin;
}

int runInfo(const std::string& path) {
  auto plugin = loadOrReport(path);
  if (!plugin) return 1;
  plugin->dispatch(vst::effOpen);
  plugin->setSampleRate(kSampleRate);
  plugin->setBlockSize(kBlockSize);

  std::printf("Name: %s\n", plugin->effectName().c_str());
  std::printf("Vendor: %s\n", plugin->vendorString().c_str());
  std::printf("Product: %s\n", plugin->productString().c_str());
  std::printf("Unique ID: '%s' (%d)\n", fourCharText(plugin->uniqueId()).c_str(), plugin->uniqueId());
  std::printf("Version: %d (vendor version %d)\n", plugin->version(), plugin->vendorVersion());
  std::printf("Inputs: %d\nOutputs: %d\n", plugin->numInputs(), plugin->numOutputs());

  const std::vector<std::string> programs = programNames(*plugin);
  std::printf("Programs: %zu\n", programs.size());
  for (size_t i = 0; i < programs.size(); ++i) std::printf("  %3zu  %s\n", i, programs[i].c_str());

  std::printf("Parameters: %d\n", plugin->numParams());
  for (int32_t i = 0; i < plugin->numParams(); ++i) {
    const std::string label = plugin->parameterLabel(i);
    std::printf("  %4d  %-24s %s%s%s\n", i, plugin->parameterName(i).c_str(),
                plugin->parameterDisplay(i).c_str(), label.empty() ? "" : " ", label.c_str());
  }
  return 0;
}

// A drum-like stereo test signal at the tempo: a kick with a falling pitch on every beat, a
// snare-like noise burst on beats two and four, and short high noise ticks on the off-beats,
// the ticks slightly to the right.
void makeDrumLoop(double seconds, double tempo, std::vector<float>& left, std::vector<float>& right) {
  const auto frames = static_cast<size_t>(seconds * kSampleRate);
  left.assign(frames, 0.0f);
  right.assign(frames, 0.0f);
  const double beatFrames = kSampleRate * 60.0 / tempo;
  uint32_t noiseState = 0x9E3779B9u;
  float previousNoise = 0.0f;
  for (size_t n = 0; n < frames; ++n) {
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    const float noise = static_cast<float>(noiseState >> 8) / 8388608.0f - 1.0f;
    const float highNoise = noise - previousNoise;  // a first difference tilts the noise upwards
    previousNoise = noise;

    const double beatPosition = static_cast<double>(n) / beatFrames;
    const auto beat = static_cast<int64_t>(beatPosition);
    const double sinceBeat = (beatPosition - static_cast<double>(beat)) * beatFrames / kSampleRate;
    const double sinceOffbeat = sinceBeat - 0.5 * beatFrames / kSampleRate;

    // The phase of a sine falling from 150 Hz towards 50 Hz with a 30 ms time constant.
    const double kickPhase = 2.0 * kPi * (50.0 * sinceBeat + 100.0 * 0.03 * (1.0 - std::exp(-sinceBeat / 0.03)));
    const double kick = 0.55 * std::exp(-sinceBeat / 0.12) * std::sin(kickPhase);
    const double snare = (beat % 2 == 1) ? 0.25 * std::exp(-sinceBeat / 0.05) * noise : 0.0;
    const double hat = sinceOffbeat >= 0.0 ? 0.2 * std::exp(-sinceOffbeat / 0.015) * highNoise : 0.0;

    left[n] = static_cast<float>(kick + snare + 0.7 * hat);
    right[n] = static_cast<float>(kick + snare + hat);
  }
}

struct Level {
  float peak = 0.0f;
  double rms = 0.0;
  size_t nonFinite = 0;
};

Level measure(const std::vector<float>& samples) {
  Level level;
  double sum = 0.0;
  for (float x : samples) {
    if (!std::isfinite(x)) {
      ++level.nonFinite;
      continue;
    }
    level.peak = std::max(level.peak, std::fabs(x));
    sum += static_cast<double>(x) * x;
  }
  level.rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
  return level;
}

double decibels(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -INFINITY; }

void printLevel(const char* what, const Level& level) {
  std::printf("%s: peak %.6f (%.1f dBFS), RMS %.6f (%.1f dBFS)", what, level.peak,
              decibels(level.peak), level.rms, decibels(level.rms));
  if (level.nonFinite) std::printf(", %zu samples not finite", level.nonFinite);
  std::printf("\n");
}

void putLittleEndian(std::FILE* file, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

// A stereo WAVE file of 32-bit float samples (format 3, with the fact chunk such files carry).
bool writeFloatWav(const std::string& path, const std::vector<float>& left,
                   const std::vector<float>& right) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const auto frames = static_cast<uint32_t>(left.size());
  const uint32_t dataBytes = frames * 2 * 4;
  std::fwrite("RIFF", 1, 4, file);
  putLittleEndian(file, 4 + (8 + 18) + (8 + 4) + (8 + dataBytes), 4);
  std::fwrite("WAVEfmt ", 1, 8, file);
  putLittleEndian(file, 18, 4);                                        // fmt chunk size
  putLittleEndian(file, 3, 2);                                         // IEEE float
  putLittleEndian(file, 2, 2);                                         // channels
  putLittleEndian(file, static_cast<uint32_t>(kSampleRate), 4);        // frames per second
  putLittleEndian(file, static_cast<uint32_t>(kSampleRate) * 8, 4);    // bytes per second
  putLittleEndian(file, 8, 2);                                         // bytes per frame
  putLittleEndian(file, 32, 2);                                        // bits per sample
  putLittleEndian(file, 0, 2);                                         // no extension
  std::fwrite("fact", 1, 4, file);
  putLittleEndian(file, 4, 4);
  putLittleEndian(file, frames, 4);
  std::fwrite("data", 1, 4, file);
  putLittleEndian(file, dataBytes, 4);
  for (uint32_t n = 0; n < frames; ++n) {
    for (float sample : {left[n], right[n]}) {
      uint32_t bits = 0;
      std::memcpy(&bits, &sample, sizeof(bits));
      putLittleEndian(file, bits, 4);
    }
  }
  return std::fclose(file) == 0;
}

struct RenderOptions {
  std::string pluginPath;
  double seconds = 4.0;
  double tempo = 120.0;
  // A fresh instance has every step Off, so by default the first program is played.
  int32_t program = 0;
  std::string outPath;
};

bool parseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

// Reads the render options; false with a message on standard error when they do not make sense.
bool parseRenderOptions(int argc, char** argv, RenderOptions& options) {
  options.pluginPath = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "frizzet-host: %s needs a value\n", option.c_str());
      return false;
    }
    const char* value = argv[++i];
    double number = 0.0;
    if (option == "--out") {
      options.outPath = value;
    } else if (option == "--seconds" && parseNumber(value, number) && number > 0.0 && number <= 600.0) {
      options.seconds = number;
    } else if (option == "--tempo" && parseNumber(value, number) && number >= 20.0 && number <= 999.0) {
      options.tempo = number;
    } else if (option == "--program" && parseNumber(value, number) && number >= 0.0 &&
               number == std::floor(number) && number < 1e6) {
      options.program = static_cast<int32_t>(number);
    } else {
      std::fprintf(stderr, "frizzet-host: bad option %s %s\n", option.c_str(), value);
      return false;
    }
  }
  return true;
}

int runRender(const RenderOptions& options) {
  auto plugin = loadOrReport(options.pluginPath);
  if (!plugin) return 1;
  if (options.program > 0 && options.program >= plugin->numPrograms()) {
    std::fprintf(stderr, "frizzet-host: program %d is out of range (the plug-in has %d)\n",
                 options.program, plugin->numPrograms());
    return 2;
  }
  plugin->dispatch(vst::effOpen);
  if (plugin->numPrograms() > 0) plugin->setProgram(options.program);
  plugin->setSampleRate(kSampleRate);
  plugin->setBlockSize(kBlockSize);
  plugin->resume();
  plugin->transport.tempo = options.tempo;
  plugin->transport.playing = true;

  std::vector<float> inLeft, inRight, outLeft, outRight;
  makeDrumLoop(options.seconds, options.tempo, inLeft, inRight);
  plugin->processStereo(inLeft, inRight, outLeft, outRight, kBlockSize);
  plugin->suspend();

  std::printf("Plug-in: %s, program %d: %s\n", plugin->effectName().c_str(), plugin->getProgram(),
              plugin->programName().c_str());
  std::printf("Rendered %.2f s at %.1f BPM, %.0f Hz, blocks of %d\n", options.seconds, options.tempo,
              kSampleRate, kBlockSize);
  printLevel("Input left", measure(inLeft));
  printLevel("Input right", measure(inRight));
  printLevel("Output left", measure(outLeft));
  printLevel("Output right", measure(outRight));

  if (!options.outPath.empty()) {
    if (!writeFloatWav(options.outPath, outLeft, outRight)) {
      std::fprintf(stderr, "frizzet-host: cannot write %s\n", options.outPath.c_str());
      return 1;
    }
    std::printf("Wrote %s\n", options.outPath.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    printUsage();
    return 2;
  }
  const std::string command = argv[1];
  if (command == "info" && argc == 3) return runInfo(argv[2]);
  if (command == "render") {
    RenderOptions options;
    if (!parseRenderOptions(argc, argv, options)) return 2;
    return runRender(options);
  }
  printUsage();
  return 2;
}
