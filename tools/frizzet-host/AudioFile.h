#pragma once
// Audio files through libsndfile: reading any format it knows, writing in the format the file
// name's extension names.

#include <string>
#include <vector>

namespace tool {

// Deinterleaved audio: one vector of samples per channel, all of the same length.
struct Audio {
  double sampleRate = 48000.0;
  std::vector<std::vector<float>> channels;

  size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

// Reads the whole file; throws BadInput when it is missing, unreadable or not audio.
Audio readAudioFile(const std::string& path);

// The libsndfile format for an output path: .wav (32-bit float), .aiff/.aif and .flac (24-bit),
// .ogg (Vorbis). Throws BadInput for any other extension.
int outputFormatFor(const std::string& path);

// Throws BadInput when the format cannot hold that many channels at that rate.
void checkOutputFormat(const std::string& path, int format, double sampleRate, size_t channels);

// Writes the audio to an open descriptor (which it closes) in the given format; path is for the
// messages. Throws Failure when writing fails.
void writeAudioFile(int descriptor, const std::string& path, int format, const Audio& audio);

}  // namespace tool
