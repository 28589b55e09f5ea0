#pragma once
// The ports of the LV2 edition. Ports 0 to 910 are the parameters at their own index: control
// inputs, but control outputs for the parameters that are outputs (the status values). The audio, atom, bypass and
// tempo ports follow. A port never moves or changes its symbol: ports.txt lists them and a test compares.

#include <cstddef>
#include <cstdint>

#include "params/ParameterLayout.h"

namespace drel::lv2::port {

constexpr uint32_t inLeft = fz::kParameterCount;
constexpr uint32_t inRight = fz::kParameterCount + 1;
constexpr uint32_t outLeft = fz::kParameterCount + 2;
constexpr uint32_t outRight = fz::kParameterCount + 3;
// Time and MIDI arrive on atom inputs of their own: Ardour sends no time:Position to a port
// that also takes MIDI when its track gives the plug-in no MIDI, as on an audio track.
constexpr uint32_t control = fz::kParameterCount + 4;  // atom input: time:Position
constexpr uint32_t midiIn = fz::kParameterCount + 5;   // atom input: MIDI
constexpr uint32_t notify = fz::kParameterCount + 6;   // atom output: state:StateChanged
constexpr uint32_t enabled = fz::kParameterCount + 7;  // the host's bypass (lv2:enabled)
// The host's tempo for hosts that give one without a time:Position (time:beatsPerMinute).
constexpr uint32_t beatsPerMinute = fz::kParameterCount + 8;
constexpr uint32_t count = fz::kParameterCount + 9;

// The ports after the parameters, in index order.
struct FixedPort {
  uint32_t index;
  const char* symbol;
  const char* name;
};
constexpr FixedPort kFixedPorts[] = {
    {inLeft, "in_l", "Left In"},      {inRight, "in_r", "Right In"},   {outLeft, "out_l", "Left Out"},
    {outRight, "out_r", "Right Out"}, {control, "control", "Control"}, {midiIn, "midi_in", "MIDI In"},
    {notify, "notify", "Notify"},     {enabled, "enabled", "Enabled"}, {beatsPerMinute, "bpm", "Host Tempo"},
};

// The Step output counts steps from 1, as the Step value text does.
constexpr int32_t kFirstShownStep = 1;
constexpr int32_t kLastShownStep = fz::kPatternLength;

}  // namespace drel::lv2::port
