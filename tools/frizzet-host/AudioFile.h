#pragma once
// Audio files through libsndfile, a block at a time: reading any format it knows, writing in the
// format the file name's extension names.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace fz::tool {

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
  // Reads the next frames into one buffer per channel; throws BadInput when the file ends before
  // the length its header promises.
  void read(float* const* buffers, size_t frames);

 private:
  std::string path;
  sf_private_tag* file = nullptr;
  double rate = 0.0;
  size_t channels = 0;
  int64_t length = 0;
  std::vector<float> interleaved;
};

// How an output stores its samples: integers of a bit depth (16, 24 or 32), 32-bit float, or
// (neither given) as the format does by default.
struct SampleEncoding {
  int bitDepth = 0;
  bool floating = false;
};

// The libsndfile format for an output path: .wav (32-bit float by default), .aiff/.aif and .flac
// (24-bit by default), .ogg (Vorbis); "-" (standard output) is WAV. Throws BadInput for any other
// extension and for an encoding the format cannot store (FLAC stores 16 or 24 bits, Vorbis no
// bit depth).
int outputFormatFor(const std::string& path, const SampleEncoding& encoding = {});

// Throws BadInput when the format cannot hold that many frames of that many channels at that
// rate: when its file cannot count so many bytes, or when libsndfile refuses to start such a file.
void checkOutputFormat(const std::string& path, int format, double sampleRate, size_t channels, int64_t frames);

// An output file written a block at a time to an open descriptor, which it takes over; path is for
// the messages. Throws Failure when it cannot be started or written.
class AudioOutputFile {
 public:
  AudioOutputFile(int descriptor, const std::string& path, int format, double sampleRate, size_t channels);
  ~AudioOutputFile();
  AudioOutputFile(const AudioOutputFile&) = delete;
  AudioOutputFile& operator=(const AudioOutputFile&) = delete;

  void write(const float* const* buffers, size_t frames);
  // Completes the file (its header) and closes the descriptor.
  void close();

 private:
  std::string path;
  sf_private_tag* file = nullptr;
  size_t channels = 0;
  std::vector<float> interleaved;
};

}  // namespace fz::tool
