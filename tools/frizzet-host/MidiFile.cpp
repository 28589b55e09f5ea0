#include "tools/frizzet-host/MidiFile.h"

#include "tools/frizzet-host/BoundedFile.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

// Reads big-endian numbers and variable-length quantities from a range of bytes; every read
// that would run past the range's end throws with the reason given.
class ByteReader {
 public:
  ByteReader(const std::vector<uint8_t>& bytes, size_t from, size_t to, const std::string& failureText)
      : data(bytes), position(from), end(to), failure(failureText) {}

  bool atEnd() const { return position >= end; }
  size_t offset() const { return position; }
  size_t left() const { return end - position; }

  uint8_t peek(const char* what) const {
    need(1, what);
    return data[position];
  }
  uint32_t number(size_t bytes, const char* what) {
    need(bytes, what);
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value = (value << 8) | data[position++];
    return value;
  }
  // At most four bytes of seven bits each.
  uint32_t quantity(const char* what) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t byte = static_cast<uint8_t>(number(1, what));
      value = (value << 7) | (byte & 0x7Fu);
      if ((byte & 0x80u) == 0) return value;
    }
    throw BadInput(failure + "a length or time is longer than four bytes");
  }
  void skip(size_t bytes, const char* what) {
    need(bytes, what);
    position += bytes;
  }
  std::string text(size_t bytes, const char* what) {
    need(bytes, what);
    position += bytes;
    return std::string(data.begin() + static_cast<std::ptrdiff_t>(position - bytes),
                       data.begin() + static_cast<std::ptrdiff_t>(position));
  }

 private:
  void need(size_t bytes, const char* what) const {
    if (left() < bytes) throw BadInput(failure + what);
  }

  const std::vector<uint8_t>& data;
  size_t position;
  size_t end;
  const std::string& failure;
};

constexpr const char* kEventPastTrack = "an event runs past the end of its track";

// One track's events from its first to its last byte (or its end-of-track event).
void readTrack(ByteReader& track, double pulsesPerBeat, const std::string& failure, std::vector<TimedMidi>& notes) {
  uint64_t pulses = 0;
  uint8_t runningStatus = 0;
  while (!track.atEnd()) {
    pulses += track.quantity(kEventPastTrack);
    uint8_t status = track.peek(kEventPastTrack);
    if (status & 0x80u) {
      track.skip(1, kEventPastTrack);
    } else if (runningStatus == 0) {
      throw BadInput(failure + "an event has no status byte");
    } else {
      status = runningStatus;
    }

    if (status == 0xFF) {  // meta event: type, length, data
      const uint32_t type = track.number(1, kEventPastTrack);
      track.skip(track.quantity(kEventPastTrack), kEventPastTrack);
      runningStatus = 0;
      if (type == 0x2F) return;  // end of track
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {  // system exclusive: length, data
      track.skip(track.quantity(kEventPastTrack), kEventPastTrack);
      runningStatus = 0;
      continue;
    }
    if (status > 0xF0) throw BadInput(failure + "an event has a status byte that a file cannot hold");

    const uint8_t kind = status & 0xF0u;
    const size_t dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    uint8_t data[2] = {0, 0};
    for (size_t i = 0; i < dataBytes; ++i) {
      data[i] = static_cast<uint8_t>(track.number(1, kEventPastTrack));
      if (data[i] & 0x80u) throw BadInput(failure + "a channel message is cut short by a status byte");
    }
    runningStatus = status;
    if (kind != kNoteOn && kind != kNoteOff) continue;
    TimedMidi note;
    note.beat = static_cast<double>(pulses) / pulsesPerBeat;
    note.message = {0, status, data[0], data[1]};
    notes.push_back(note);
  }
}

}  // namespace

std::vector<TimedMidi> readMidiFile(const std::string& path) {
  return parseMidiFile(readBoundedFile(path, kMostMidiFileBytes, "MIDI file"), path);
}

std::vector<TimedMidi> parseMidiFile(const std::vector<uint8_t>& bytes, const std::string& path) {
  const std::string failure = "cannot read the MIDI file " + path + ": ";
  ByteReader file(bytes, 0, bytes.size(), failure);

  constexpr const char* kShortHeader = "it is too short for its header";
  if (file.text(4, kShortHeader) != "MThd") throw BadInput(failure + "it does not start with a MIDI file header");
  const uint32_t headerLength = file.number(4, kShortHeader);
  if (headerLength < 6) throw BadInput(failure + "its header is too short");
  if (headerLength > file.left()) throw BadInput(failure + kShortHeader);
  file.skip(2, kShortHeader);  // the format: every kind of file is read as tracks of events
  const uint32_t trackCount = file.number(2, kShortHeader);
  const uint32_t division = file.number(2, kShortHeader);
  file.skip(headerLength - 6, kShortHeader);
  if (division & 0x8000u) throw BadInput(path + " counts time in SMPTE frames; only files in beats are supported");
  if (division == 0) throw BadInput(failure + "its header gives 0 pulses per beat");

  std::vector<TimedMidi> notes;
  for (uint32_t found = 0; found < trackCount;) {
    constexpr const char* kMissingTracks = "it ends before all the tracks its header announces";
    const std::string id = file.text(4, kMissingTracks);
    const uint32_t length = file.number(4, kMissingTracks);
    if (length > file.left()) throw BadInput(failure + "a track runs past the end of the file");
    if (id == "MTrk") {
      ByteReader track(bytes, file.offset(), file.offset() + length, failure);
      readTrack(track, static_cast<double>(division), failure, notes);
      ++found;
    }
    file.skip(length, kMissingTracks);  // chunks of other kinds are skipped
  }
  return notes;
}

}  // namespace fz::tool
