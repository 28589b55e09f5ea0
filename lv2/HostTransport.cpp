#include "lv2/HostTransport.h"

#include <lv2/atom/util.h>

#include <cmath>

namespace drel::lv2 {

namespace {

constexpr double kQuarterNote = 4.0;
constexpr double kLastExactFrame = 9007199254740992.0;  // 2^53

// What a host can mean.
constexpr double kFastestSpeed = 16.0;
constexpr double kSlowestTempo = 1.0;
constexpr double kFastestTempo = 999.0;
constexpr double kMostBeatsPerBar = 256.0;
constexpr double kLargestBeatUnit = 256.0;  // a 256th note

// A number atom of any of the types hosts use; false for anything else.
bool readNumber(const LV2_Atom* atom, const Urids& urids, double& value) {
  if (atom == nullptr) return false;
  if (atom->type == urids.atomFloat && atom->size >= sizeof(float)) {
    value = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
  } else if (atom->type == urids.atomDouble && atom->size >= sizeof(double)) {
    value = reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
  } else if (atom->type == urids.atomInt && atom->size >= sizeof(int32_t)) {
    value = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
  } else if (atom->type == urids.atomLong && atom->size >= sizeof(int64_t)) {
    value = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
  } else {
    return false;
  }
  return std::isfinite(value);
}

// A number from lowest to highest; false for anything else, which counts as missing.
bool readNumberIn(const LV2_Atom* atom, const Urids& urids, double lowest, double highest, double& value) {
  double read = 0.0;
  if (!readNumber(atom, urids, read) || read < lowest || read > highest) return false;
  value = read;
  return true;
}

}  // namespace

void HostTransport::read(const LV2_Atom_Object& position, const Urids& urids, double sampleRate) {
  const LV2_Atom* frameAtom = nullptr;
  const LV2_Atom* speedAtom = nullptr;
  const LV2_Atom* barAtom = nullptr;
  const LV2_Atom* barBeatAtom = nullptr;
  const LV2_Atom* beatAtom = nullptr;
  const LV2_Atom* beatUnitAtom = nullptr;
  const LV2_Atom* beatsPerBarAtom = nullptr;
  const LV2_Atom* beatsPerMinuteAtom = nullptr;
  lv2_atom_object_get(&position, urids.timeFrame, &frameAtom, urids.timeSpeed, &speedAtom, urids.timeBar, &barAtom,
                      urids.timeBarBeat, &barBeatAtom, urids.timeBeat, &beatAtom, urids.timeBeatUnit, &beatUnitAtom,
                      urids.timeBeatsPerBar, &beatsPerBarAtom, urids.timeBeatsPerMinute, &beatsPerMinuteAtom, 0);

  const bool frameRead = readNumberIn(frameAtom, urids, -kLastExactFrame, kLastExactFrame, frame);
  readNumberIn(speedAtom, urids, -kFastestSpeed, kFastestSpeed, speed);
  readNumberIn(beatUnitAtom, urids, 1.0, kLargestBeatUnit, beatUnit);
  readNumberIn(beatsPerBarAtom, urids, 1.0, kMostBeatsPerBar, beatsPerBar);
  if (readNumberIn(beatsPerMinuteAtom, urids, kSlowestTempo, kFastestTempo, beatsPerMinute)) tempoKnown = true;

  // The beat count since the start, or else the bar and the beat within it, or else the frame.
  double value = 0.0;
  double bar = 0.0;
  if (readNumber(beatAtom, urids, value)) {
    beat = value;
    positionKnown = true;
  } else if (readNumber(barAtom, urids, bar) && readNumber(barBeatAtom, urids, value) &&
             std::isfinite(bar * beatsPerBar + value)) {
    beat = bar * beatsPerBar + value;
    positionKnown = true;
  } else if (frameRead && sampleRate > 0.0) {
    beat = frame * tempo() / (60.0 * sampleRate);
    positionKnown = true;
  }
}

void HostTransport::describe(drel::ProcessContext& context) const {
  const double quarterNotesPerBeat = kQuarterNote / beatUnit;
  context.time.known = positionKnown || tempoKnown || portTempoKnown;
  context.time.playing = speed > 0.0;
  context.time.tempoKnown = tempoKnown || portTempoKnown;
  // Rolling at another speed than 1, the beats pass that much faster or slower.
  context.time.tempo = tempo() * quarterNotesPerBeat * (speed > 0.0 ? speed : 1.0);
  context.time.beatPositionKnown = positionKnown;
  context.time.beatPosition = beat * quarterNotesPerBeat;
  context.time.barStart = std::floor(beat / beatsPerBar) * beatsPerBar * quarterNotesPerBeat;
  context.time.framePosition = frame;
  context.time.timeSignatureNumerator = static_cast<int32_t>(std::lround(beatsPerBar));
  context.time.timeSignatureDenominator = static_cast<int32_t>(std::lround(beatUnit));
}

void HostTransport::advance(int32_t frames, double sampleRate) {
  if (speed == 0.0 || !(sampleRate > 0.0)) return;
  beat += static_cast<double>(frames) * speed * tempo() / (60.0 * sampleRate);
  frame += std::round(static_cast<double>(frames) * speed);
}

void HostTransport::setPortTempo(float portTempo) {
  const double value = portTempo;
  portTempoKnown = value >= kSlowestTempo && value <= kFastestTempo;
  if (portTempoKnown) portBeatsPerMinute = value;
}

}  // namespace drel::lv2
