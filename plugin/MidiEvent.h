#pragma once
// A queued MIDI event and the fixed-size queues that hold them (no allocation on the audio path).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace drel {

struct MidiEvent {
  int32_t deltaFrames;  // sample offset inside the block, never negative
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
  uint8_t length;  // meaningful bytes, 1 to 3
};
static_assert(sizeof(MidiEvent) == 8);

constexpr int32_t kMidiQueueCapacity = 1024;

struct MidiQueue {
  std::array<MidiEvent, kMidiQueueCapacity> events{};
  int32_t count = 0;
};

// Number of meaningful bytes of a MIDI message with this status byte.
constexpr uint8_t midiMessageLength(uint8_t status) {
  if (status < 0xF0) return (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
  if (status == 0xF2) return 3;
  if (status == 0xF1 || status == 0xF3) return 2;
  return 1;
}

// The event that a MIDI message's bytes make, for every format alike: the first byte must be a
// status byte, and the message must hold the data bytes its status calls for. The first three
// bytes are kept as they came (a format that always carries three passes them all); those the
// message lacks are 0.
inline std::optional<MidiEvent> midiEventFromBytes(int32_t frame, const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < 1 || bytes[0] < 0x80) return std::nullopt;
  const uint8_t length = midiMessageLength(bytes[0]);
  if (size < length) return std::nullopt;
  return MidiEvent{frame, bytes[0], size > 1 ? bytes[1] : uint8_t{0}, size > 2 ? bytes[2] : uint8_t{0}, length};
}

}  // namespace drel
