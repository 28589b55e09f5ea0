#include "tools/frizzet-host/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "tools/frizzet-host/ToolError.h"

namespace tool {

namespace {

std::string lowerExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

struct FileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

Audio readAudioFile(const std::string& path) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, FileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) throw BadInput("cannot read " + path + ": " + sf_strerror(nullptr));
  if (info.channels < 1 || info.channels > 2)
    throw BadInput(path + " has " + std::to_string(info.channels) + " channels; the input must be mono or stereo");
  if (info.samplerate < 1) throw BadInput(path + " has no sample rate");

  std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t read = sf_readf_float(file.get(), interleaved.data(), info.frames);
  if (read != info.frames) throw BadInput("cannot read " + path + ": " + sf_strerror(file.get()));

  Audio audio;
  audio.sampleRate = info.samplerate;
  audio.channels.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(read)));
  for (size_t n = 0; n < static_cast<size_t>(read); ++n)
    for (size_t c = 0; c < audio.channels.size(); ++c)
      audio.channels[c][n] = interleaved[n * audio.channels.size() + c];
  return audio;
}

int outputFormatFor(const std::string& path) {
  const std::string extension = lowerExtension(path);
  if (extension == "wav") return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  if (extension == "aiff" || extension == "aif") return SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
  if (extension == "flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  if (extension == "ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  throw BadInput("unsupported output format for " + path + ": use .wav, .aiff, .aif, .flac or .ogg");
}

SF_INFO formatInfo(int format, double sampleRate, size_t channels) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(std::lround(sampleRate));
  info.channels = static_cast<int>(channels);
  info.format = format;
  return info;
}

void checkOutputFormat(const std::string& path, int format, double sampleRate, size_t channels) {
  SF_INFO info = formatInfo(format, sampleRate, channels);
  if (!sf_format_check(&info))
    throw BadInput("cannot write " + path + ": the format does not take " + std::to_string(info.channels) +
                   " channels at " + std::to_string(info.samplerate) + " Hz");
}

void writeAudioFile(int descriptor, const std::string& path, int format, const Audio& audio) {
  SF_INFO info = formatInfo(format, audio.sampleRate, audio.channels.size());
  std::unique_ptr<SNDFILE, FileCloser> file(sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE));
  if (!file) throw Failure("cannot write " + path + ": " + sf_strerror(nullptr));
  // Integer formats clip instead of wrapping around when a sample is beyond full scale.
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The PEAK chunk of float files carries the time of writing: without it, the same render gives
  // the same file.
  sf_command(file.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);

  const size_t channels = audio.channels.size();
  std::vector<float> interleaved(audio.frames() * channels);
  for (size_t n = 0; n < audio.frames(); ++n)
    for (size_t c = 0; c < channels; ++c) interleaved[n * channels + c] = audio.channels[c][n];
  const auto frames = static_cast<sf_count_t>(audio.frames());
  if (sf_writef_float(file.get(), interleaved.data(), frames) != frames)
    throw Failure("cannot write " + path + ": " + sf_strerror(file.get()));
  if (sf_close(file.release()) != 0) throw Failure("cannot write " + path);
}

}  // namespace tool
