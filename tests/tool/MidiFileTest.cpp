// The reader of Standard MIDI Files: the notes of every track at their beats, and every file cut
// short or with a byte changed either read or refused with a message, never read past its end
// (which the sanitizer builds would report).

#include <gtest/gtest.h>

#include "tests/tool/PresetBytes.h"
#include "tools/frizzet-host/MidiFile.h"
#include "tools/frizzet-host/ToolError.h"

using namespace fz;

namespace {

// Two tracks at 96 pulses per beat: meta and system exclusive events, running status, a
// controller and a note-on of velocity 0, and a chunk of another kind between the tracks.
std::vector<uint8_t> twoTracks() {
  const std::vector<uint8_t> first{0x00, 0xFF, 0x03, 0x02, 'A',  'B',                  // track name
                                   0x00, 0xF0, 0x02, 0x7E, 0xF7,                       // system exclusive
                                   0x60, 0x91, 60,   100,                              // beat 1: note-on
                                   0x30, 0xB1, 7,    90,                               // beat 1.5: controller
                                   0x30, 0x91, 62,   80,   0x00, 64,   70,             // beat 2: two notes-on
                                   0x60, 62,   0,    0x00, 0xFF, 0x2F, 0x00};          // beat 3: velocity 0
  const std::vector<uint8_t> second{0x81, 0x40, 0x82, 64, 0, 0x00, 0xFF, 0x2F, 0x00};  // beat 2: note-off
  tooltest::BigEndianBytes file;
  file.text("MThd").u32(6).u16(1).u16(2).u16(96);
  file.text("MTrk").u32(static_cast<uint32_t>(first.size())).raw(first);
  file.text("XFIH").u32(2).raw({0, 0});
  file.text("MTrk").u32(static_cast<uint32_t>(second.size())).raw(second);
  return file.data();
}

TEST(MidiFile, ReadsTheNotesOfEveryTrackAtTheirBeats) {
  const std::vector<tool::TimedMidi> notes = tool::parseMidiFile(twoTracks(), "two.mid");
  struct Expected {
    double beat;
    uint8_t status, key, velocity;
  };
  const std::vector<Expected> expected{
      {1.0, 0x91, 60, 100}, {2.0, 0x91, 62, 80}, {2.0, 0x91, 64, 70}, {3.0, 0x91, 62, 0}, {2.0, 0x82, 64, 0}};
  ASSERT_EQ(notes.size(), expected.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(notes[i].beat, expected[i].beat);
    EXPECT_EQ(notes[i].message.status, expected[i].status);
    EXPECT_EQ(notes[i].message.data1, expected[i].key);
    EXPECT_EQ(notes[i].message.data2, expected[i].velocity);
  }
}

TEST(MidiFile, AFileCutShortOrChangedIsReadOrRefusedWithinItsBytes) {
  const std::vector<uint8_t> whole = twoTracks();
  size_t refused = 0;
  auto tryRead = [&](const std::vector<uint8_t>& bytes) {
    try {
      tool::parseMidiFile(bytes, "changed.mid");
    } catch (const tool::BadInput& error) {
      EXPECT_NE(std::string(error.what()).find("changed.mid"), std::string::npos) << error.what();
      ++refused;
    }
  };
  for (size_t length = 0; length < whole.size(); ++length)
    tryRead(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
  EXPECT_EQ(refused, whole.size());  // every cut falls inside the header or a chunk
  for (size_t at = 0; at < whole.size(); ++at) {
    for (const uint8_t value : {0x00, 0x7F, 0x80, 0xF4, 0xFF}) {
      std::vector<uint8_t> changed = whole;
      changed[at] = value;
      tryRead(changed);
    }
  }
}

}  // namespace
