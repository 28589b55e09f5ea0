#pragma once
// Audio files through libsndfile: reading any format it knows, writing in the format the file
// name's extension names.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace tool {

// Deinterleaved audio: one vector of samples per channel, all of the same length.
struct Audio {
  double sampleRate = 48000.0;
  std::vector<std::vector<float>> channels;

  size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

// An input file opened and its header read, so that its length can be checked before anything
// is read; the constructor throws BadInput when it is missing, unreadable, not audio or neither
// mono nor stereo.
class AudioInputFile {
 public:
  explicit AudioInputFile(const std::string& path);
  ~AudioInputFile();
  AudioInputFile(const AudioInputFile&) = delete;
  AudioInputFile& operator=(const AudioInputFile&) = delete;

  double sampleRate() const { return rate; }
  size_t channelCount() const { return channels; }
  int64_t frames() const { return length; }  // as the header says
  // Reads the frames the header promises; throws BadInput when the file holds fewer.
  Audio readAll();

 private:
  std::string path;
  sf_private_tag* file = nullptr;
  double rate = 0.0;
  size_t channels = 0;
  int64_t length = 0;
};

// The libsndfile format for an output path: .wav (32-bit float), .aiff/.aif and .flac (24-bit),
// .ogg (Vorbis). Throws BadInput for any other extension.
int outputFormatFor(const std::string& path);

// Throws BadInput when the format cannot hold that many frames of that many channels at that
// rate: when its file cannot count so many bytes, or when libsndfile refuses to start such a file.
void checkOutputFormat(const std::string& path, int format, double sampleRate, size_t channels, int64_t frames);

// Writes the audio to an open descriptor (which it closes) in the given format; path is for the
// messages. Throws Failure when writing fails.
void writeAudioFile(int descriptor, const std::string& path, int format, const Audio& audio);

}  // namespace tool
