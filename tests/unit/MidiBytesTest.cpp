// The one rule by which every format turns a MIDI message's bytes into a queued event.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "plugin/MidiEvent.h"

namespace {

TEST(MidiBytes, TheStatusByteDecidesTheMessage) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool read;
    uint8_t length;
    uint8_t data1;
    uint8_t data2;
  };
  const Case cases[] = {
      {{0x90, 60, 100}, true, 3, 60, 100},
      {{0x90, 60}, false, 0, 0, 0},  // a note without its velocity
      {{0x80, 60, 0, 0x55}, true, 3, 60, 0},
      {{0xC3, 7}, true, 2, 7, 0},
      {{0xD0, 1, 2}, true, 2, 1, 2},  // a third byte, as a format with fixed events carries it
      {{0xF8}, true, 1, 0, 0},
      {{0xF2, 1, 2}, true, 3, 1, 2},
      {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, true, 1, 0x7E, 0x7F},
      {{0x3C, 100, 0}, false, 0, 0, 0},  // running status: no status byte first
      {{}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<drel::MidiEvent> event = drel::midiEventFromBytes(17, c.bytes.data(), c.bytes.size());
    ASSERT_EQ(event.has_value(), c.read) << c.bytes.size();
    if (!event) continue;
    EXPECT_EQ(event->deltaFrames, 17);
    EXPECT_EQ(event->status, c.bytes[0]);
    EXPECT_EQ(event->length, c.length) << std::hex << int{c.bytes[0]};
    EXPECT_EQ(event->data1, c.data1);
    EXPECT_EQ(event->data2, c.data2);
  }
  EXPECT_FALSE(drel::midiEventFromBytes(0, nullptr, 3));
}

}  // namespace
