#pragma once
// The URIDs the LV2 edition reads and writes, mapped once when an instance is made.

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include "lv2/Uris.h"

namespace drel::lv2 {

struct Urids {
  LV2_URID atomBlank = 0;
  LV2_URID atomObject = 0;
  LV2_URID atomSequence = 0;
  LV2_URID atomChunk = 0;
  LV2_URID atomVector = 0;
  LV2_URID atomFloat = 0;
  LV2_URID atomDouble = 0;
  LV2_URID atomInt = 0;
  LV2_URID atomLong = 0;
  LV2_URID midiEvent = 0;
  LV2_URID timePosition = 0;
  LV2_URID timeBar = 0;
  LV2_URID timeBarBeat = 0;
  LV2_URID timeBeat = 0;
  LV2_URID timeBeatUnit = 0;
  LV2_URID timeBeatsPerBar = 0;
  LV2_URID timeBeatsPerMinute = 0;
  LV2_URID timeFrame = 0;
  LV2_URID timeSpeed = 0;
  LV2_URID stateChanged = 0;
  LV2_URID chunk = 0;
  LV2_URID portValues = 0;
  LV2_URID stateVersion = 0;

  explicit Urids(const LV2_URID_Map* map) {
    if (map == nullptr) return;
    const auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    atomBlank = id(LV2_ATOM__Blank);
    atomObject = id(LV2_ATOM__Object);
    atomSequence = id(LV2_ATOM__Sequence);
    atomChunk = id(LV2_ATOM__Chunk);
    atomVector = id(LV2_ATOM__Vector);
    atomFloat = id(LV2_ATOM__Float);
    atomDouble = id(LV2_ATOM__Double);
    atomInt = id(LV2_ATOM__Int);
    atomLong = id(LV2_ATOM__Long);
    midiEvent = id(LV2_MIDI__MidiEvent);
    timePosition = id(LV2_TIME__Position);
    timeBar = id(LV2_TIME__bar);
    timeBarBeat = id(LV2_TIME__barBeat);
    timeBeat = id(LV2_TIME__beat);
    timeBeatUnit = id(LV2_TIME__beatUnit);
    timeBeatsPerBar = id(LV2_TIME__beatsPerBar);
    timeBeatsPerMinute = id(LV2_TIME__beatsPerMinute);
    timeFrame = id(LV2_TIME__frame);
    timeSpeed = id(LV2_TIME__speed);
    stateChanged = id(LV2_STATE__StateChanged);
    chunk = id(uri::chunk);
    portValues = id(uri::portValues);
    stateVersion = id(uri::stateVersion);
  }
};

}  // namespace drel::lv2
