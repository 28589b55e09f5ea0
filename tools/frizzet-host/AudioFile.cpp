#include "tools/frizzet-host/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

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

// Files are read and written in pieces of at most this many frames, so that an interleaved copy
// of a long block stays small.
constexpr size_t kPieceFrames = 65536;

// A file that takes whatever libsndfile writes and keeps nothing: where it is tried whether
// libsndfile starts a file of a format at a rate, before the render.
struct DiscardedFile {
  sf_count_t position = 0;
  sf_count_t length = 0;
};

sf_count_t discardedLength(void* file) { return static_cast<DiscardedFile*>(file)->length; }

sf_count_t discardedSeek(sf_count_t offset, int whence, void* data) {
  auto* file = static_cast<DiscardedFile*>(data);
  const sf_count_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->length : 0;
  file->position = std::max<sf_count_t>(0, base + offset);
  return file->position;
}

sf_count_t discardedRead(void*, sf_count_t, void*) { return 0; }

sf_count_t discardedWrite(const void*, sf_count_t count, void* data) {
  auto* file = static_cast<DiscardedFile*>(data);
  file->position += count;
  file->length = std::max(file->length, file->position);
  return count;
}

sf_count_t discardedTell(void* file) { return static_cast<DiscardedFile*>(file)->position; }

// Whether libsndfile opens a file of that format and takes a few frames of silence (Vorbis
// refuses a rate only at the first write); libsndfile's reason when it refuses to open it.
bool formatStarts(SF_INFO info, std::string& reason) {
  SF_VIRTUAL_IO io{discardedLength, discardedSeek, discardedRead, discardedWrite, discardedTell};
  DiscardedFile sink;
  std::unique_ptr<SNDFILE, FileCloser> file(sf_open_virtual(&io, SFM_WRITE, &info, &sink));
  if (!file) {
    reason = sf_strerror(nullptr);
    return false;
  }
  constexpr sf_count_t kFrames = 64;
  const std::vector<float> silence(static_cast<size_t>(kFrames * info.channels), 0.0f);
  // libsndfile's error after a refused first write names no reason that fits.
  return sf_writef_float(file.get(), silence.data(), kFrames) == kFrames;
}

// The bytes of sample data a WAV or AIFF file can hold: both count their chunks in 32 bits (less
// room for the header). FLAC counts up to 2^36 frames, more than a render of 24 hours at its
// highest rate, and Ogg counts none.
constexpr uint64_t kMostChunkBytes = 0xFFFFFFFFull - 0x10000ull;

const char* containerWithChunkLimit(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV: return "WAV";
    case SF_FORMAT_AIFF: return "AIFF";
    default: return nullptr;
  }
}

uint64_t bytesPerSample(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    default: return 4;
  }
}

std::string gibibytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f GiB", bytes / 1073741824.0);
  return text;
}

}  // namespace

AudioInputFile::AudioInputFile(const std::string& name) : path(name) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, FileCloser> opened(sf_open(path.c_str(), SFM_READ, &info));
  if (!opened) throw BadInput("cannot read " + path + ": " + sf_strerror(nullptr));
  if (info.channels < 1 || info.channels > 2)
    throw BadInput(path + " has " + std::to_string(info.channels) + " channels; the input must be mono or stereo");
  if (info.samplerate < 1) throw BadInput(path + " has no sample rate");
  if (info.frames < 0) throw BadInput("cannot read " + path + ": its header gives no length");
  rate = info.samplerate;
  channels = static_cast<size_t>(info.channels);
  length = info.frames;
  file = opened.release();
}

AudioInputFile::~AudioInputFile() { sf_close(file); }

void AudioInputFile::read(float* const* buffers, size_t frames) {
  for (size_t done = 0; done < frames;) {
    const size_t wanted = std::min(kPieceFrames, frames - done);
    interleaved.resize(wanted * channels);
    const sf_count_t read = sf_readf_float(file, interleaved.data(), static_cast<sf_count_t>(wanted));
    if (read <= 0) {
      const std::string reason = sf_error(file) != 0 ? sf_strerror(file) : "it ends before the length its header gives";
      throw BadInput("cannot read " + path + ": " + reason);
    }
    for (size_t n = 0; n < static_cast<size_t>(read); ++n)
      for (size_t c = 0; c < channels; ++c) buffers[c][done + n] = interleaved[n * channels + c];
    done += static_cast<size_t>(read);
  }
}

namespace {
int integerSubtype(int bitDepth) {
  switch (bitDepth) {
    case 16: return SF_FORMAT_PCM_16;
    case 24: return SF_FORMAT_PCM_24;
    default: return SF_FORMAT_PCM_32;
  }
}
}  // namespace

int outputFormatFor(const std::string& path, const SampleEncoding& encoding) {
  const std::string extension = path == "-" ? "wav" : lowerExtension(path);
  const bool given = encoding.floating || encoding.bitDepth != 0;
  const int chosen = encoding.floating ? SF_FORMAT_FLOAT : integerSubtype(encoding.bitDepth);
  if (extension == "wav") return SF_FORMAT_WAV | (given ? chosen : SF_FORMAT_FLOAT);
  if (extension == "aiff" || extension == "aif") return SF_FORMAT_AIFF | (given ? chosen : SF_FORMAT_PCM_24);
  if (extension == "flac") {
    if (encoding.floating || encoding.bitDepth == 32)
      throw BadInput("cannot write " + path + ": FLAC stores 16 or 24 bits, not " +
                     (encoding.floating ? "float" : "32 bits"));
    return SF_FORMAT_FLAC | (given ? chosen : SF_FORMAT_PCM_24);
  }
  if (extension == "ogg") {
    if (given)
      throw BadInput("cannot write " + path + ": Ogg Vorbis has no bit depth; leave out --bit-depth and --float");
    return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  }
  throw BadInput("unsupported output format for " + path + ": use .wav, .aiff, .aif, .flac, .ogg or - (WAV)");
}

SF_INFO formatInfo(int format, double sampleRate, size_t channels) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(std::lround(sampleRate));
  info.channels = static_cast<int>(channels);
  info.format = format;
  return info;
}

void checkOutputFormat(const std::string& path, int format, double sampleRate, size_t channels, int64_t frames) {
  if (const char* container = containerWithChunkLimit(format)) {
    const double bytes = static_cast<double>(frames) * static_cast<double>(channels) * bytesPerSample(format);
    if (bytes > static_cast<double>(kMostChunkBytes))
      throw BadInput("cannot write " + path + ": the " + container +
                     " format holds at most 4 GiB of samples, and the render needs " + gibibytes(bytes));
  }
  SF_INFO info = formatInfo(format, sampleRate, channels);
  std::string reason;
  if (!sf_format_check(&info) || !formatStarts(info, reason))
    throw BadInput("cannot write " + path + ": the format does not take " + std::to_string(info.channels) +
                   " channels at " + std::to_string(info.samplerate) + " Hz" +
                   (reason.empty() ? "" : " (" + reason + ")"));
}

AudioOutputFile::AudioOutputFile(int descriptor, const std::string& name, int format, double sampleRate,
                                 size_t channelCount)
    : path(name), channels(channelCount) {
  SF_INFO info = formatInfo(format, sampleRate, channels);
  file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
  if (!file) throw Failure("cannot write " + path + ": " + sf_strerror(nullptr));
  // Integer formats clip instead of wrapping around when a sample is beyond full scale.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The PEAK chunk of float files carries the time of writing: without it, the same render gives
  // the same file.
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

AudioOutputFile::~AudioOutputFile() {
  if (file) sf_close(file);
}

void AudioOutputFile::write(const float* const* buffers, size_t frames) {
  for (size_t done = 0; done < frames;) {
    const size_t piece = std::min(kPieceFrames, frames - done);
    interleaved.resize(piece * channels);
    for (size_t n = 0; n < piece; ++n)
      for (size_t c = 0; c < channels; ++c) interleaved[n * channels + c] = buffers[c][done + n];
    if (sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(piece)) != static_cast<sf_count_t>(piece))
      throw Failure("cannot write " + path + ": " + sf_strerror(file));
    done += piece;
  }
}

void AudioOutputFile::close() {
  SNDFILE* closing = file;
  file = nullptr;
  if (sf_close(closing) != 0) throw Failure("cannot write " + path);
}

}  // namespace fz::tool
